/*
 * Measures elapsed time as the difference between two readings of a replaceable clock. Both
 * readings must come from the same source, so switching the source during a timer's life makes its
 * elapsed time meaningless.
 */
#include "foundation/Generic/GenericTimer.h"

#include "platform/core/Engine.h"

namespace TesselKit::Generic {

GenericTimer::GenericTimer(float duration, std::function<void()> onTimerEnd)
    : startTime(Now()), duration(duration), onTimerEnd(std::move(onTimerEnd)) {}

GenericTimer::Clock::time_point GenericTimer::Now() {
    if (now) return now();
    if (platform::Engine::HasCurrent() && !platform::Engine::Current().clock().useWallClock) {
        const std::chrono::duration<double> simulated(platform::Engine::Current().clock().RealNow());
        // Simulated seconds are counted from the clock's epoch, so the result is no real date.
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(simulated));
    }
    return Clock::now();
}

GenericTimer::Clock::duration GenericTimer::timeElapsed() const { return Now() - startTime; }

void GenericTimer::TimerEnd() {
    if (onTimerEnd) onTimerEnd();
}

// Only signals holders of the token; the end callback is not run.
void GenericTimer::StopTimer() { tokenSource.request_stop(); }

}  // namespace TesselKit::Generic
