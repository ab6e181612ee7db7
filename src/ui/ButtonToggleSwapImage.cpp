/*
 * Keeps an on/off state for a button and changes its picture to match. PushToggle flips the state
 * and runs ToggleOn or ToggleOff; these raise their event and go on to SwapImageOn or
 * SwapImageOff, which set the state and the picture without an event. ToggleOn and ToggleOff do
 * not test the current state, so a second ToggleOn raises its event again.
 */
#include "ui/ButtonToggleSwapImage.h"

#include "platform/graphics/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace TesselKit {

void ButtonToggleSwapImage::Describe(platform::TypeInfo<ButtonToggleSwapImage>& t) {
    t.Field("_btn", &ButtonToggleSwapImage::_btn)
        .Field("_imageToggleOn", &ButtonToggleSwapImage::_imageToggleOn)
        .Field("_imageToggleOff", &ButtonToggleSwapImage::_imageToggleOff)
        .Field("_onToggleOn", &ButtonToggleSwapImage::_onToggleOn)
        .Field("_onToggleOff", &ButtonToggleSwapImage::_onToggleOff)
        .Field("_isActive", &ButtonToggleSwapImage::_isActive)
        .Method("PushToggle", &ButtonToggleSwapImage::PushToggle)
        .Method("ToggleOn", &ButtonToggleSwapImage::ToggleOn)
        .Method("ToggleOff", &ButtonToggleSwapImage::ToggleOff)
        .Method("SwapImageOn", &ButtonToggleSwapImage::SwapImageOn)
        .Method("SwapImageOff", &ButtonToggleSwapImage::SwapImageOff);
}

void ButtonToggleSwapImage::PushToggle() {
    const bool wasActive = _isActive;
    // Flipped before the event, so listeners already read the new state. A direct ToggleOn
    // differs: there _isActive is set only after the listeners have run.
    _isActive = !_isActive;
    if (wasActive) ToggleOff();
    else ToggleOn();
}

void ButtonToggleSwapImage::ToggleOn() {
    _onToggleOn.Invoke();
    SwapImageOn();
}

void ButtonToggleSwapImage::ToggleOff() {
    _onToggleOff.Invoke();
    SwapImageOff();
}

void ButtonToggleSwapImage::SwapImageOn() {
    _isActive = true;
    Show(_imageToggleOn);
}

void ButtonToggleSwapImage::SwapImageOff() {
    _isActive = false;
    Show(_imageToggleOff);
}

// The button's own picture: its target graphic when that is an image.
void ButtonToggleSwapImage::Show(const std::shared_ptr<platform::Sprite>& picture) {
    platform::Button* button = _btn.get();
    // With no button, or one whose graphic is not an image, the state still changes and only the
    // picture stays.
    if (!button) return;
    if (platform::Image* image = button->image()) {
        image->sprite = picture;
        image->SetAllDirty();
    }
}

}  // namespace TesselKit
