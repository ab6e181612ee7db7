#pragma once
// The elapsed-time label ("02:07", minutes and seconds of the elapsed span) shown while it runs.
#include <memory>

#include "foundation/Generic/GenericTimer.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Text;
}

namespace TesselKit::detail {

// What both TimerText components do: SetActive shows the object and starts timing, or stops it.
class TimerTextCore {
public:
    // "mm:ss" of the span: the minute and second components (0 to 59 each), two digits each.
    static std::string FormatElapsed(Generic::GenericTimer::Clock::duration elapsed);

    static void SetActive(platform::Component& self, platform::Ref<platform::Text>& text,
                          std::unique_ptr<Generic::GenericTimer>& timer, bool& timerStart, bool isActive);
    static platform::Routine UpdateTime(platform::Ref<platform::Text> text, const bool* timerStart,
                                        const Generic::GenericTimer* timer);
};

}  // namespace TesselKit::detail

class TimerText : public platform::Component {
public:
    static void Describe(platform::TypeInfo<TimerText>& t);

    platform::Ref<platform::Text> text;
    std::unique_ptr<TesselKit::Generic::GenericTimer> timer;
    bool timerStart = false;

    // Only when the object is not already in that state.
    void SetActive(bool isActive);
};
