/*
 * Stores an on/off state and passes it to OnSetActive, always writing isActive first, so an
 * override reads the same value there as in its argument.
 */
#include "ui/ButtonToggler.h"

namespace TesselKit {

void ButtonToggler::Describe(platform::TypeInfo<ButtonToggler>& t) {
    t.Field("isActive", &ButtonToggler::isActive)
        .Method("SetActive", &ButtonToggler::SetActive)
        .Method("ToggleActive", &ButtonToggler::ToggleActive);
}

void ButtonToggler::SetActive(bool active) {
    // Without this return, setting the same state twice would run OnSetActive twice.
    if (active == isActive) return;
    isActive = active;
    OnSetActive(active);
}

void ButtonToggler::ToggleActive() {
    isActive = !isActive;
    OnSetActive(isActive);
}

}  // namespace TesselKit
