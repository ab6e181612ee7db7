/*
 * Describes a light to the reflection system by pairing every data member with the name it goes
 * by, in one chain.
 */
#include "platform/graphics/Light.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"

namespace platform {

void Light::Describe(TypeInfo<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("cullingMask", &Light::cullingMask);
}

}  // namespace platform
