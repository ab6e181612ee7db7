#pragma once
// A component that plays clips: one main clip (Play, Pause, Stop, looping, a position) and any
// number of overlapping one-shots. It sounds only while enabled on an active object;
// deactivating it stops it. Its time advances with the engine's frames, device or not.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTap.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;

class AudioSource : public Component {
public:
    static void Describe(TypeInfo<AudioSource>& t);
    ~AudioSource() override;

    // Putting another clip here stops what the source was playing of the old one.
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;        // 0..1
    float pitch = 1.f;         // speed and pitch together, 0..3; 0 holds the sound
    bool loop = false;
    bool mute = false;         // silent, but time goes on
    bool playOnAwake = true;   // plays the clip each time the source is enabled
    float spatialBlend = 0.f;  // kept for scene files; every source sounds as 2D
    bool ignoreListenerVolume = false;
    bool ignoreListenerPause = false;

    // The main clip is playing, or waiting for its PlayDelayed start (one-shots do not count).
    bool isPlaying() const;
    // Play position of the main clip in seconds and in clip samples; setting moves it.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;
    void SetTimeSamples(int samples);

    // Starts the clip from its position (the start, unless set or paused); restarts it when
    // it is already playing. Does nothing without a clip or while not enabled and active.
    void Play();
    void PlayDelayed(float delaySeconds);
    // Stops the clip and the one-shots; the position goes back to the start.
    void Stop();
    // Pause holds the clip and the one-shots where they are; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Plays a clip once over whatever else plays, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);

    // Receives what this source plays each frame (volume and mute applied) while it is
    // enabled. With takeFromMix the sound goes to the tap only and is not heard.
    int AddTap(AudioTap tap, bool takeFromMix = false);
    void RemoveTap(int id);

    void OnEnable() override;
    void OnDisable() override;

    // --- the mixer ---
    // Adds `frames` output frames into `mix` (stereo); advances time. `listenerGain` applies
    // unless ignored; a listener pause holds the source unless ignored.
    void MixInto(float* mix, int frames, int outputRate, float listenerGain, bool listenerPaused);
    // Hands the last mixed block to this source's taps.
    void DeliverTaps(double dspTime, int outputRate);
    bool HasTaps() const { return !taps_.empty(); }

private:
    struct Tap {
        int id;
        AudioTap fn;
        bool takeFromMix;
    };
    static constexpr std::size_t kMaxOneShots = 32;

    // A new clip in `clip` ends the old one (checked before any use).
    void FollowClip() const;
    double Step(const AudioClip& c, int outputRate) const;

    mutable AudioVoice main_;
    mutable bool playing_ = false;
    bool paused_ = false;
    std::vector<AudioVoice> oneShots_;
    std::vector<Tap> taps_;
    std::vector<float> tapBlock_;
    int tapFrames_ = 0;
    int nextTap_ = 1;
};

}  // namespace platform
