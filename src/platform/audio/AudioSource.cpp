/*
 * Keeps the play state of one main voice and a list of one-shot voices, and turns them into sound
 * when the mixer asks. Enabling registers the source with the AudioSystem, which then calls
 * MixInto each mixed frame and DeliverTaps once all sources are mixed. MixInto leaves the block
 * for the taps in tapBlock_ and tapFrames_, so DeliverTaps has to follow it. Since clip is a
 * public field, methods that use the main voice first call FollowClip to notice a swap.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Reflection.h"

namespace platform {

void AudioSource::Describe(TypeInfo<AudioSource>& t) {
    RegisterAudioLoaders();  // scene files name clips as "res:..." as soon as the type is known
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

AudioSource::~AudioSource() {
    if (AudioSystem* s = AudioSystem::Find()) s->Unregister(this);
}

void AudioSource::OnEnable() {
    AudioSystem::Get().Register(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (AudioSystem* s = AudioSystem::Find()) s->Unregister(this);
}

// Compares the voice's clip with the public field. On a difference the new voice starts at
// position 0 without delay and stopped, so Play is needed again. One-shots and paused_ are left
// alone. It is const, with mutable state, so that the getters can call it too.
void AudioSource::FollowClip() const {
    if (main_.clip == clip) return;
    main_ = AudioVoice{clip};
    playing_ = false;
}

// Clip frames to move per output frame: a 44100 Hz clip at pitch 1 into 48000 Hz output gives
// 0.91875, at pitch 2 1.8375. Pitch 0 gives 0, so the voice does not move.
double AudioSource::Step(const AudioClip& c, int outputRate) const {
    return static_cast<double>(c.frequency()) * std::clamp(pitch, 0.f, 3.f) / outputRate;
}

bool AudioSource::isPlaying() const {
    FollowClip();
    return playing_ && !paused_ && clip != nullptr;
}

float AudioSource::time() const {
    FollowClip();
    return clip ? static_cast<float>(main_.position / clip->frequency()) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    FollowClip();
    if (!clip || !std::isfinite(seconds)) return;
    SetTimeSamples(static_cast<int>(std::floor(static_cast<double>(seconds) * clip->frequency())));
}

int AudioSource::timeSamples() const {
    FollowClip();
    return clip ? static_cast<int>(main_.position) : 0;
}

void AudioSource::SetTimeSamples(int samples) {
    FollowClip();
    if (!clip) return;
    // Kept at or below the last sample, so a seek past the end plays that sample instead of
    // starting outside the clip.
    main_.position = std::clamp(samples, 0, clip->samples() - 1);
}

void AudioSource::Play() { PlayDelayed(0.f); }

void AudioSource::PlayDelayed(float delaySeconds) {
    FollowClip();
    if (!clip || !isActiveAndEnabled()) return;
    // Only a clip that is running is rewound. A paused one goes on from where it was held, and a
    // stopped one starts from a position set beforehand.
    if (playing_ && !paused_) main_.position = 0;
    const double delay = std::isfinite(delaySeconds) ? std::max(0.f, delaySeconds) : 0.0;
    // The delay is counted in output frames, not clip frames, so pitch does not change it: 0.5 s
    // is 24000 frames at 48000 Hz.
    main_.delayFrames = static_cast<std::int64_t>(std::llround(delay * AudioSystem::kSampleRate));
    playing_ = true;
    paused_ = false;
}

void AudioSource::Stop() {
    FollowClip();
    playing_ = false;
    paused_ = false;
    main_.position = 0;
    main_.delayFrames = 0;
    oneShots_.clear();
}

void AudioSource::Pause() { paused_ = true; }

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());  // the oldest gives way
    const float scale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
    oneShots_.push_back(AudioVoice{std::move(oneShot), 0, 0, scale});
}

int AudioSource::AddTap(AudioTap tap, bool takeFromMix) {
    taps_.push_back(Tap{nextTap_, std::move(tap), takeFromMix});
    return nextTap_++;
}

void AudioSource::RemoveTap(int id) {
    std::erase_if(taps_, [id](const Tap& t) { return t.id == id; });
}

void AudioSource::MixInto(float* mix, int frames, int outputRate, float listenerGain, bool listenerPaused) {
    FollowClip();
    const bool tapped = !taps_.empty();
    // Set before the early return below, so the taps of a paused source still receive a block of
    // silence of the full length. Without taps the block is empty.
    tapFrames_ = tapped ? frames : 0;
    tapBlock_.assign(static_cast<std::size_t>(tapFrames_) * 2, 0.f);
    if (paused_ || (listenerPaused && !ignoreListenerPause)) return;

    const float v = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    const float gain = mute ? 0.f : v * (ignoreListenerVolume ? 1.f : listenerGain);
    // Silent sources only advance: same end frame, no work per sample.
    float* target = gain > 0 ? (tapped ? tapBlock_.data() : mix) : nullptr;

    if (playing_ && clip) {
        // A true result means the voice has ended. The position returns to 0 so that the next Play
        // starts at the beginning.
        if (MixVoice(main_, target, frames, Step(*clip, outputRate), gain, loop)) {
            playing_ = false;
            main_.position = 0;
        }
    }
    // One-shots follow the source's current pitch and gain, each with its own volumeScale, and
    // never loop. Finished ones drop out of the list here.
    std::erase_if(oneShots_, [&](AudioVoice& shot) {
        return MixVoice(shot, target, frames, Step(*shot.clip, outputRate), gain * shot.volumeScale, false);
    });

    if (tapped && target) {
        // One tap with takeFromMix is enough to keep the source out of the mix, even when other
        // taps only listen.
        const bool heard = std::none_of(taps_.begin(), taps_.end(), [](const Tap& t) { return t.takeFromMix; });
        if (heard)
            for (std::size_t i = 0; i < tapBlock_.size(); ++i) mix[i] += tapBlock_[i];
    }
}

void AudioSource::DeliverTaps(double dspTime, int outputRate) {
    if (taps_.empty() || tapFrames_ == 0) return;  // taps added after this frame's mix wait for the next
    // A tap may remove taps or touch this source: call from a copy, and only those still there.
    const std::vector<float> samples = tapBlock_;
    // The block points into the local copy above, so its samples are valid only during the call; a
    // tap that needs them later must copy them.
    const AudioBlock block{samples.data(), tapFrames_, 2, outputRate, dspTime};
    const std::vector<Tap> taps = taps_;
    for (const Tap& t : taps) {
        const bool present = std::any_of(taps_.begin(), taps_.end(), [&](const Tap& x) { return x.id == t.id; });
        if (present) t.fn(block);
    }
}

}  // namespace platform
