/*
 * Starts a new cross-fade only once the main clip player has stopped, drawing an index into anims
 * whose length sets the odds.
 */
#include "vr/trex_anim.h"

#include "platform/core/SceneObject.h"
#include "platform/math/Random.h"

void trex_anim::Describe(platform::TypeInfo<trex_anim>& t) { t.Field("anims", &trex_anim::anims).Field("anim", &trex_anim::anim); }

void trex_anim::CrossFadeAll(const std::string& clip) {
    anim->CrossFade(clip, kFade);
    for (platform::Animation* other : gameObject().GetComponentsInChildren<platform::Animation>())
        if (other != anim.get()) other->CrossFade(clip, kFade);
}

void trex_anim::Update() {
    if (!anim || anims.empty() || anim->isPlaying()) return;
    // The integer range excludes its upper bound: with four entries, 2 and 3 start nothing.
    const int pick = platform::Random::Range(0, static_cast<int>(anims.size()));
    if (pick == 1) CrossFadeAll("tyrannosaurus_roar");
    else if (pick == 0) CrossFadeAll("tyrannosaurus_idle");
}
