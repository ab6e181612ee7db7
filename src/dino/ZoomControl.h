#pragma once
// Scales its own object with a two-finger pinch, 0.5 to 2 times, unless the pointer is over an
// interface element.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ZoomControl : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ZoomControl>& t);

    float zoomSpeed = 0.0025f;
    float minSize = 0.5f, maxSize = 2;

    void Update() override;
};
