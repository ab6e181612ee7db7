/*
 * Connects a UI button's click to the DialogButton it currently holds. Awake subscribes Clicked,
 * and Clicked reads `data` at the time of the click, so SetData can swap text and handlers without
 * touching the subscription.
 */
#include "ui/UI/TKButton.h"

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace TesselKit::UI {

void TKButton::Describe(platform::TypeInfo<TKButton>& t) {
    t.Field("buttonComponent", &TKButton::buttonComponent).Field("textComponent", &TKButton::textComponent);
}

void TKButton::Awake() {
    if (platform::Button* button = buttonComponent.get()) button->onClick.AddListener(this, &TKButton::Clicked);
}

void TKButton::SetData(DialogSystem::DialogButton value) {
    // Stored first, because the label below reads the member; `value` has been moved from.
    data = std::move(value);
    if (platform::Text* label = textComponent.get()) {
        label->text = data.mainText;
        label->SetAllDirty();
    }
}

void TKButton::Clicked() {
    // A listener may replace the data; the copy keeps this click's listeners alive.
    platform::Event<> handlers = data.onClick;
    handlers.Invoke();
}

}  // namespace TesselKit::UI
