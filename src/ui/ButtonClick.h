#pragma once
// Logs a click: "Button Click  " and the object's name (bound to a button's onClick).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit {

class ButtonClick : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ButtonClick>& t) { t.Method("OnClick", &ButtonClick::OnClick); }

    void OnClick();
};

}  // namespace TesselKit
