#pragma once
// Lighting that is not a component: the ambient colour, and the light used when a scene has no
// directional light (so that models stay readable).
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace platform {

class RenderSettings {
public:
    // Added to every lit surface (times its base colour).
    static Color ambientLight;
    // With no enabled directional light: a key light from the upper left behind the camera.
    static bool defaultLight;
    static Color defaultLightColor;
    // The default light's direction in the camera's own space (the way the light travels).
    static Vector3 defaultLightDirection;
    // Back to the values above (tests).
    static void Reset();
};

}  // namespace platform
