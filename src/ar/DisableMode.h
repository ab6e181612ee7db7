#pragma once
// Hides its object on iPads (the model string names one), each time it is enabled.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class DisableMode : public platform::Component {
public:
    void OnEnable() override;
};
