#pragma once
// Base of on/off buttons: keeps the state and tells the derived button when it changes.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit {

class ButtonToggler : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ButtonToggler>& t);

    bool isActive = false;

    // Only a change of state is stored and passed to OnSetActive.
    void SetActive(bool active);
    // Inverts the state and passes it to OnSetActive.
    void ToggleActive();

protected:
    virtual void OnSetActive(bool active) = 0;
};

}  // namespace TesselKit
