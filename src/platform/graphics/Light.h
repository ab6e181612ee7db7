#pragma once
// A light: directional (sun-like, along the object's +Z) or point (from the object's position).
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace platform {

template <class T> class TypeInfo;

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
public:
    static void Describe(TypeInfo<Light>& t);

    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1.f;
    float range = 10.f;      // point and spot lights
    float spotAngle = 30.f;  // degrees, spot lights
    int cullingMask = -1;
};

}  // namespace platform
