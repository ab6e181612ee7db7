#pragma once
// Colliders, ray casts and trigger volumes of the loaded scenes.
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/math/Vector3.h"

namespace platform {

class Collider;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // normalised
    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

class PhysicsWorld {
public:
    // Trigger checks after each FixedUpdate round: enter and exit per pair.
    void Step();
    void Register(Collider* c);
    void Unregister(Collider* c);
    const std::vector<Collider*>& colliders() const { return colliders_; }

private:
    std::vector<Collider*> colliders_;
    std::set<std::pair<Collider*, Collider*>> touching_;
};

class Physics {
public:
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, int layerMask = -1);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e30f, int layerMask = -1);
};

}  // namespace platform
