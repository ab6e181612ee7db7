#pragma once
// The mixer of one engine: once per frame (in the frame's audio stage) it mixes every playing
// source into interleaved float stereo at 48 kHz, for exactly the frame's unscaled time, and
// hands the block to the device and to its taps. Headless runs are therefore deterministic.
//
// It attaches itself, with the null device, to the current engine when the first audio
// source is enabled. A windowed app calls Attach(engine, AudioDeviceKind::Sdl) at start-up
// for real sound (falling back to the null device, with one warning line, when none opens).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioTap.h"

namespace platform {

class Engine;
class AudioSource;
class AudioClip;

enum class AudioDeviceKind { Null, Sdl };

class AudioSystem {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kMinMicrophoneFrequency = 8000;
    static constexpr int kMaxMicrophoneFrequency = 48000;

    // The engine's mixer, created on first call; with a mixer already there, only its device
    // changes.
    static AudioSystem& Attach(Engine& engine, AudioDeviceKind device = AudioDeviceKind::Null);
    // The current engine's mixer, attached with the null device if it has none yet.
    static AudioSystem& Get();
    // The current engine's mixer, or null (never creates one).
    static AudioSystem* Find();

    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // "null", or "sdl:<driver>".
    const std::string& deviceName() const { return device_->name(); }
    AudioDevice& device() { return *device_; }

    // Receives every frame's mixed block (what the listener hears); returns an id.
    int AddTap(AudioTap tap);
    void RemoveTap(int id);

    // Seconds of sound mixed so far (the time stamp of the next block).
    double dspTime() const { return static_cast<double>(framesMixed_) / kSampleRate; }
    std::int64_t framesMixed() const { return framesMixed_; }

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool paused) { listenerPaused_ = paused; }

    // Mixes `seconds` of output (the engine's hook calls it with the frame's unscaled time).
    void Advance(double seconds);

    // --- sources and the microphone ---
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);

    std::shared_ptr<AudioClip> StartMicrophone(const std::string& device, bool loop, int lengthSec, int frequency);
    void EndMicrophone(const std::string& device);
    bool IsMicrophoneRecording(const std::string& device);
    int MicrophonePosition(const std::string& device);
    std::vector<std::string> MicrophoneDevices();

private:
    struct Recording {
        std::string device;
        std::shared_ptr<AudioClip> clip;
        bool loop = false;
        std::int64_t position = 0;
        std::unique_ptr<CaptureStream> stream;
    };

    explicit AudioSystem(Engine& engine);
    void UseDevice(AudioDeviceKind kind);
    Recording* FindRecording(const std::string& device);
    std::string ResolveMicrophone(const std::string& device);
    // Moves what the microphones captured into their clips.
    void PumpMicrophones(double seconds);

    Engine& engine_;
    int hook_ = 0;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Recording> recordings_;  // after device_: closed before it
    std::vector<AudioSource*> sources_;
    struct Tap {
        int id;
        AudioTap fn;
    };
    std::vector<Tap> taps_;
    int nextTap_ = 1;
    std::vector<float> block_;
    std::vector<float> captureScratch_;
    double framesDue_ = 0;
    std::int64_t framesMixed_ = 0;
    float listenerVolume_ = 1;
    bool listenerPaused_ = false;
};

// Registers the audio component types (AudioSource, AudioListener) for scene files and the
// clip loaders. The app calls it once at start; using the types also registers them.
void RegisterAudio();

}  // namespace platform
