/*
 * Turns left-button pointer clicks and calls from code into onClick; both go through Press, which
 * drops them while the button is inactive or not interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflection.h"

namespace platform {

void Button::Describe(TypeInfo<Button>& t) { t.Base<Selectable>().Field("onClick", &Button::onClick); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

}  // namespace platform
