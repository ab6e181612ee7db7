#pragma once
// A sphere collider: `center` in the object's own space, `radius` scaled by the largest axis
// of the object's scale.
#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    static void Describe(TypeInfo<SphereCollider>& t);
    Vector3 center;
    float radius = 0.5f;
    ColliderShape worldShape() const override;
};

}  // namespace platform
