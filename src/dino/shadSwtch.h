#pragma once
// Diagnostics: a middle-button release logs a random whole number from 0 to 3.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class shadSwtch : public platform::Component {
public:
    static void Describe(platform::TypeInfo<shadSwtch>& t);
    void Update() override;
};
