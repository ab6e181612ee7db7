// The device of headless runs and tests: the mix is dropped, the microphone delivers the
// frames' worth of silence (or of a test signal) as engine time passes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/AudioDevice.h"

namespace platform {
namespace {

// Makes samples on demand: Advance turns elapsed time into a count of ready samples, and Read
// hands out at most that many, so nothing can be read before time has passed.
class NullCaptureStream final : public CaptureStream {
public:
    NullCaptureStream(int frequency, TestSignal signal) : frequency_(frequency), signal_(std::move(signal)) {}

    void Advance(double seconds) override {
        due_ += seconds * frequency_;
        // The fraction is carried to the next call: at 16000 Hz, frames of 1/60 s give 266, 267
        // and 267 samples, 800 in all. The small addend keeps a sum just under a whole number from
        // losing a sample.
        const auto whole = static_cast<std::int64_t>(std::floor(due_ + 1e-9));
        due_ -= static_cast<double>(whole);
        ready_ += whole;
    }

    int Read(float* out, int maxFrames) override {
        const int n = static_cast<int>(std::min<std::int64_t>(ready_, maxFrames));
        for (int i = 0; i < n; ++i) {
            // The signal is asked by stream time, counted from the first sample made, so splitting
            // the reads differently does not change the times it sees.
            out[i] = signal_ ? signal_(static_cast<double>(made_ + i) / frequency_) : 0.f;
        }
        made_ += n;
        ready_ -= n;
        return n;
    }

private:
    int frequency_;
    TestSignal signal_;
    double due_ = 0;
    std::int64_t ready_ = 0;
    std::int64_t made_ = 0;
};

class NullAudioDevice final : public AudioDevice {
public:
    const std::string& name() const override { return name_; }
    void Submit(const float*, int) override {}
    std::vector<std::string> CaptureDevices() override { return {kNullMicrophoneName}; }
    std::unique_ptr<CaptureStream> OpenCapture(const std::string& device, int frequency, std::string& error) override {
        if (!device.empty() && device != kNullMicrophoneName) {
            error = "no microphone named \"" + device + "\"";
            return nullptr;
        }
        // The stream gets its own copy of the signal, so a later SetTestSignal leaves open streams
        // as they are.
        return std::make_unique<NullCaptureStream>(frequency, signal_);
    }
    void SetTestSignal(TestSignal signal) override { signal_ = std::move(signal); }

private:
    std::string name_ = "null";
    TestSignal signal_;
};

}  // namespace

std::unique_ptr<AudioDevice> MakeNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace platform
