/*
 * Shows or hides a component's object and, while it is shown, rewrites its label once a second.
 * SetActive sets the flag, makes a fresh timer and starts UpdateTime, which reads both until the
 * flag falls.
 */
#include "foundation/TimerText.h"

#include <chrono>
#include <cstdio>

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace TesselKit::detail {

std::string TimerTextCore::FormatElapsed(Generic::GenericTimer::Clock::duration elapsed) {
    const long long total = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    // A negative span prints as its magnitude.
    const long long magnitude = total < 0 ? -total : total;
    char buf[16];
    // Minutes wrap at the hour: 3725 s is 62 minutes and 5 seconds, 62 % 60 = 2, so the label
    // reads "02:05".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", (magnitude / 60) % 60, magnitude % 60);
    return buf;
}

void TimerTextCore::SetActive(platform::Component& self, platform::Ref<platform::Text>& text,
                              std::unique_ptr<Generic::GenericTimer>& timer, bool& timerStart, bool isActive) {
    platform::SceneObject& object = self.gameObject();
    // Asking for the present state must not restart the timing or start a second routine.
    if (object.activeSelf() == isActive) return;
    // Set before the routine starts, since its loop ends at once on a false flag.
    timerStart = isActive;
    object.SetActive(isActive);
    if (isActive) {
        timer = std::make_unique<Generic::GenericTimer>(-1.f, nullptr);
        // The routine reads the component's own flag and timer; it dies with the component.
        self.StartRoutine(UpdateTime(text, &timerStart, timer.get()));
    } else {
        if (timer) timer->StopTimer();
        timer.reset();
    }
}

platform::Routine TimerTextCore::UpdateTime(platform::Ref<platform::Text> text, const bool* timerStart,
                                            const Generic::GenericTimer* timer) {
    while (*timerStart) {
        if (platform::Text* label = text.get()) {
            label->text = FormatElapsed(timer->timeElapsed());
            label->SetAllDirty();
        }
        co_await platform::Seconds(1);
    }
}

}  // namespace TesselKit::detail

void TimerText::Describe(platform::TypeInfo<TimerText>& t) {
    t.Field("text", &TimerText::text).Field("timerStart", &TimerText::timerStart).Method("SetActive", &TimerText::SetActive);
}

void TimerText::SetActive(bool isActive) {
    TesselKit::detail::TimerTextCore::SetActive(*this, text, timer, timerStart, isActive);
}
