#pragma once
// A box collider: `center` and `size` in the object's own space.
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    static void Describe(TypeInfo<BoxCollider>& t);
    Vector3 center;
    Vector3 size = Vector3::one;
    ColliderShape worldShape() const override;
};

}  // namespace platform
