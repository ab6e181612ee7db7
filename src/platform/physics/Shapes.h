#pragma once
// Geometry of collider shapes in world space: ray entry, overlap, bounding box.
#include "platform/graphics/Bounds.h"
#include "platform/physics/Collider.h"

namespace platform::shapes {

// Distance along the (unit) ray to where it enters the shape and the surface normal there.
// False when it misses, when the shape lies behind the origin or when the origin is inside.
bool RayEnter(const ColliderShape& s, const Vector3& origin, const Vector3& direction, float& distance,
              Vector3& normal);
// True when the shapes share at least one point (touching counts).
bool Overlap(const ColliderShape& a, const ColliderShape& b);
Bounds BoundsOf(const ColliderShape& s);

}  // namespace platform::shapes

namespace platform {
class Transform;
}

namespace platform::shapes {
// An oriented box from a centre and size in the transform's own space.
ColliderShape BoxShape(const Transform& t, const Vector3& center, const Vector3& size);
}  // namespace platform::shapes
