/*
 * Places the box given by center and size in the world through the object's transform, for ray
 * casts and trigger checks alike.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Shapes.h"

namespace platform {

void BoxCollider::Describe(TypeInfo<BoxCollider>& t) {
    t.Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::worldShape() const { return shapes::BoxShape(transform(), center, size); }

}  // namespace platform
