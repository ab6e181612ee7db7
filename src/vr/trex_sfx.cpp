/*
 * Runs one endless routine from Start that plays a random clip and waits in turn; a missing
 * source, an empty list or an empty slot skips a turn without ending the loop.
 */
#include "vr/trex_sfx.h"

#include "platform/math/Random.h"

void trex_sfx::Describe(platform::TypeInfo<trex_sfx>& t) { t.Field("auds", &trex_sfx::auds).Field("aSource", &trex_sfx::aSource); }

void trex_sfx::Start() { StartRoutine(Ambience()); }

void trex_sfx::PlayRandom(float minPitch, float maxPitch) {
    if (!aSource || auds.empty()) return;
    const auto& clip = auds[platform::Random::Range(0, static_cast<int>(auds.size()))];
    if (!clip) return;
    aSource->clip = clip;
    aSource->pitch = platform::Random::Range(minPitch, maxPitch);
    aSource->Play();
}

platform::Routine trex_sfx::Ambience() {
    PlayRandom(0.9f, 1.1f);
    for (;;) {
        // Integer bounds exclude the upper one, so 4 is not drawn.
        co_await platform::Seconds(static_cast<float>(platform::Random::Range(2, 4)));
        PlayRandom(0.875f, 1.25f);
    }
}
