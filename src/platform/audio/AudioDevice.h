#pragma once
// Backends of the mixer: where each frame's mixed sound goes and where microphone samples
// come from. The null device (headless runs, tests) drops the sound and records silence or a
// test signal; the SDL device plays and records on the machine's sound hardware.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Samples of an open microphone, mono at the rate it was opened with.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Moves up to `maxFrames` captured samples into `out`; returns how many.
    virtual int Read(float* out, int maxFrames) = 0;
    // A frame's time has passed (the null microphone makes its samples here).
    virtual void Advance(double seconds) {}
};

// Seconds since the recording started → sample (the null microphone's test signal).
using TestSignal = std::function<float(double seconds)>;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const std::string& name() const = 0;
    // One frame's mixed block: stereo interleaved at the mixer's rate.
    virtual void Submit(const float* samples, int frames) = 0;
    virtual std::vector<std::string> CaptureDevices() = 0;
    // Opens a microphone (empty name: the default one); null and `error` on failure.
    virtual std::unique_ptr<CaptureStream> OpenCapture(const std::string& device, int frequency,
                                                       std::string& error) = 0;
    // What the null microphone records from now on (empty: silence). Real devices ignore it.
    virtual void SetTestSignal(TestSignal signal) {}
};

inline constexpr const char* kNullMicrophoneName = "Null Microphone";

std::unique_ptr<AudioDevice> MakeNullAudioDevice();
// Null with `error` when there is no sound device (or SDL cannot reach one).
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int sampleRate, std::string& error);

}  // namespace platform
