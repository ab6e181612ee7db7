/*
 * Turns the collider's local centre and radius into a world-space sphere on each call, so nothing
 * is cached; signs are dropped, and a radius of 0.5 under the scale (1, -3, 2) becomes 1.5.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace platform {

void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
    t.Base<Collider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::worldShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    const Transform& t = transform();
    s.center = t.TransformPoint(center);
    const Vector3 scale = t.lossyScale();
    s.radius = std::fabs(radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return s;
}

}  // namespace platform
