#pragma once
// Colliders, ray casts and trigger volumes of the loaded scenes.
//
// Trigger rule: a pair of colliders reports when at least one of them is a trigger and at
// least one has a Rigidbody (on its object or above); two colliders of the same body never
// report. Each physics step compares which pairs overlap (touching counts) with the step
// before: OnTriggerEnter(other) / OnTriggerExit(other) go to every component of both objects
// (and of the body's object when the body sits higher up), exits before enters, in the order
// the colliders joined the world. A collider that leaves the world (disabled, its object
// deactivated or destroyed) sends the exits of its pairs at once.
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/math/Vector3.h"

namespace platform {

class Collider;
class Rigidbody;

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

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

class PhysicsWorld {
public:
    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step after the FixedUpdate round: moves bodies, then the trigger checks.
    void Step();
    void Register(Collider* c);
    // Sends the exits of the collider's pairs (unless `notify` is false, as from destructors).
    void Unregister(Collider* c, bool notify = true);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    const std::vector<Collider*>& colliders() const { return colliders_; }

    // Hits within maxDistance on the layers of layerMask, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                       QueryTriggerInteraction triggers) const;
    // True while the two colliders are inside each other as a reporting pair.
    bool IsTouching(const Collider* a, const Collider* b) const;
    std::size_t contactCount() const { return touching_.size(); }

private:
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Contact {
        Collider* a;  // the one registered first
        Collider* b;
        bool announced = true;  // b has heard of the entry
    };
    static Key KeyOf(const Collider* a, const Collider* b);
    bool Current(const Key& key, const Contact& c) const;
    void Integrate(float dt);
    std::map<Key, Contact> FindOverlaps() const;
    static void Send(Collider& self, Collider& other, bool enter);

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::map<Key, Contact> touching_;  // ordered by registration, so events come in a fixed order
    std::uint64_t nextSequence_ = 1;
};

class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Whether ray casts hit triggers when asked with UseGlobal.
    static bool queriesHitTriggers;
    static Vector3 gravity;

    // The nearest hit in the current engine's world.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace platform
