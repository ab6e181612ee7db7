#pragma once
// Base of the collision shapes on scene objects. A collider takes part in ray casts and
// trigger checks while it is enabled on an active object.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/graphics/Bounds.h"
#include "platform/math/Vector3.h"

namespace platform {

template <class T> class TypeInfo;
class PhysicsWorld;
class Rigidbody;
struct Ray;
struct RaycastHit;

// A collider's shape in world space: an oriented box or a sphere.
struct ColliderShape {
    enum class Kind { Box, Sphere } kind = Kind::Box;
    Vector3 center;
    Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};  // unit, boxes only
    Vector3 halfSize;                                                   // boxes only
    float radius = 0;                                                   // spheres only
};

class Collider : public Component {
public:
    static void Describe(TypeInfo<Collider>& t);
    ~Collider() override;

    // A trigger is a volume that reports what enters and leaves it instead of blocking.
    bool isTrigger = false;

    // The shape in world space, with the object's position, rotation and scale.
    virtual ColliderShape worldShape() const = 0;
    // Axis-aligned world box around the shape.
    Bounds bounds() const;
    // The nearest Rigidbody on this object or above it; null when there is none.
    Rigidbody* attachedRigidbody() const;
    // The ray's first entry into the shape within maxDistance. A ray starting inside misses.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // True while the collider is part of a physics world.
    bool attached() const { return world_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::uint64_t sequence_ = 0;  // registration order, for a stable order of events
};

}  // namespace platform
