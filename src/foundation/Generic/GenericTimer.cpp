#include "foundation/Generic/GenericTimer.h"

namespace TesselKit::Generic {

GenericTimer::GenericTimer(float duration, std::function<void()> onTimerEnd)
    : startTime(Now()), duration(duration), onTimerEnd(std::move(onTimerEnd)) {}

GenericTimer::Clock::duration GenericTimer::timeElapsed() const { return Now() - startTime; }

void GenericTimer::TimerEnd() {
    if (onTimerEnd) onTimerEnd();
}

void GenericTimer::StopTimer() { tokenSource.request_stop(); }

}  // namespace TesselKit::Generic
