/*
 * Joins the engine's physics world on enable and leaves it on disable or destruction, and answers
 * bounds and ray queries from the worldShape() that the shape class supplies.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shapes.h"

namespace platform {

void Collider::Describe(TypeInfo<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger); }

Collider::~Collider() {
    // No exit events here: the derived part is already destroyed, so worldShape() can no longer be
    // called on this collider.
    if (world_) world_->Unregister(this, false);
}

void Collider::OnEnable() {
    if (Engine::HasCurrent()) Engine::Current().physics().Register(this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(this);
}

Bounds Collider::bounds() const { return shapes::BoundsOf(worldShape()); }

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    float distance = 0;
    Vector3 normal;
    if (!shapes::RayEnter(worldShape(), ray.origin, ray.direction, distance, normal)) return false;
    // The negated test makes a NaN distance a miss too; hit is written only after this point.
    if (!(distance <= maxDistance)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = distance;
    hit.point = ray.GetPoint(distance);
    hit.normal = normal;
    return true;
}

}  // namespace platform
