#pragma once
// The output format of the mixer, for code that records or schedules sound.
namespace platform {

// The number is the channel count (the recorder takes it as such).
enum class AudioSpeakerMode { Mono = 1, Stereo = 2 };

class AudioSettings {
public:
    static int outputSampleRate();          // 48000
    static AudioSpeakerMode speakerMode();  // Stereo
    // Seconds of sound the current engine's mixer has produced (0 without one).
    static double dspTime();
};

}  // namespace platform
