#pragma once
// Diagnostics: names the side of whatever the pointer starts to point at.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class hitTest : public platform::Component {
public:
    static void Describe(platform::TypeInfo<hitTest>& t);

    // The log line for a hit point.
    static const char* SideOf(float x, float y);

    void Update() override;

private:
    bool hitting_ = false;
};
