#pragma once
// A button that quits the app at once.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ExitAppButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ExitAppButton>& t) { t.Method("OnClick", &ExitAppButton::OnClick); }
    void OnClick();
};
