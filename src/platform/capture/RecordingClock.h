#pragma once
// The one clock that stamps a recording's pictures and sound: seconds since the clock was made.
// RealtimeClock measures real time; EngineClock follows the engine's real-time clock, which is
// measured in a window and the sum of the fixed steps in a headless run (90 frames at 30 fps
// are 3 s of video however fast the machine is).
#include <chrono>

namespace platform {

class RecordingClock {
public:
    virtual ~RecordingClock() = default;
    virtual double Timestamp() const = 0;
};

class RealtimeClock final : public RecordingClock {
public:
    RealtimeClock() : start_(std::chrono::steady_clock::now()) {}
    double Timestamp() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Needs a current engine when made and when read.
class EngineClock final : public RecordingClock {
public:
    EngineClock();
    double Timestamp() const override;

private:
    double start_;
};

}  // namespace platform
