#pragma once
// The VR scenes' start-up: switches the XR subsystem to VR.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainVRMode : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainVRMode>&) {}
    void Start() override;
};
