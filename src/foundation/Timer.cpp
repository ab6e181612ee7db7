/*
 * Suspends a routine for the given delay, then runs an optional callback.
 */
#include "foundation/Timer.h"

namespace TesselKit {

platform::Routine Timer::SetTimer(float duration, std::function<void()> callback) {
    co_await platform::Seconds(duration);
    if (callback) callback();
}

}  // namespace TesselKit
