/*
 * Timestamps are differences between two RealNow() readings of the current engine, or 0 when there
 * is no engine.
 */
#include "platform/capture/RecordingClock.h"

#include "platform/core/Engine.h"

namespace platform {

EngineClock::EngineClock() : start_(Engine::HasCurrent() ? Engine::Current().clock().RealNow() : 0) {}

double EngineClock::Timestamp() const {
    return Engine::HasCurrent() ? Engine::Current().clock().RealNow() - start_ : 0;
}

}  // namespace platform
