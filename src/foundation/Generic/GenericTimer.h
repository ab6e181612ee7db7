#pragma once
// A wall-clock timer: remembers when it was made and tells the time since. It never ends by
// itself; TimerEnd calls its callback, StopTimer cancels its token. In a fixed-step run the
// clock is the engine's simulated real time, so that such a run repeats exactly.
#include <chrono>
#include <functional>
#include <stop_token>

namespace TesselKit::Generic {

class GenericTimer {
public:
    using Clock = std::chrono::system_clock;

    // A duration of -1 means open-ended.
    GenericTimer(float duration, std::function<void()> onTimerEnd);

    Clock::time_point startTime;
    float duration;
    std::stop_source tokenSource;
    std::function<void()> onTimerEnd;

    // Local now minus startTime.
    Clock::duration timeElapsed() const;
    void StartTimer() {}
    void TimerEnd();
    void StopTimer();

    // Where "now" comes from; tests replace it (null: the system clock, or the engine's
    // simulated real time while a fixed-step engine runs).
    static inline std::function<Clock::time_point()> now;
    static Clock::time_point Now();
};

}  // namespace TesselKit::Generic
