#include "foundation/UI/TimerText.h"

#include "foundation/TimerText.h"
#include "platform/ui/Text.h"

namespace TesselKit::UI {

void TimerText::Describe(platform::TypeInfo<TimerText>& t) {
    t.Base<TKGameObject>().Field("text", &TimerText::text).Field("timerStart", &TimerText::timerStart);
}

void TimerText::SetActive(bool isActive) { detail::TimerTextCore::SetActive(*this, text, timer, timerStart, isActive); }

}  // namespace TesselKit::UI

// Two classes of this name exist; this one is known by its full name.
