#pragma once
// A routine timer: StartRoutine(Timer::SetTimer(2, [] { ... })) calls back after 2 seconds.
#include <functional>

#include "platform/core/Routine.h"

namespace TesselKit {

class Timer {
public:
    // Waits `duration` seconds (scaled time), then calls `callback` if there is one.
    static platform::Routine SetTimer(float duration, std::function<void()> callback);
};

}  // namespace TesselKit
