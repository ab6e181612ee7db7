#pragma once
// A wall-clock timer: remembers when it was made and tells the time since. It never ends by
// itself; TimerEnd calls its callback, StopTimer cancels its token.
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

    // Where "now" comes from; tests replace it (null: the system clock).
    static inline std::function<Clock::time_point()> now;
    static Clock::time_point Now() { return now ? now() : Clock::now(); }
};

}  // namespace TesselKit::Generic
