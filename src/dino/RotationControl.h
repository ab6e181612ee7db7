#pragma once
// Turns its own object about its vertical axis with one moving finger (not a double tap, not over
// an interface element), rotationSpeed degrees per pixel.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class RotationControl : public platform::Component {
public:
    static void Describe(platform::TypeInfo<RotationControl>& t);

    float rotationSpeed = 0.5f;

    void Update() override;
};
