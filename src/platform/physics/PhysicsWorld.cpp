/*
 * Tracks registered colliders and bodies through plain pointers and turns overlaps into trigger
 * enter and exit callbacks. Step moves the bodies, finds the pairs that overlap now, compares them
 * with touching_, and sends exits first, then enters. Callbacks may unregister colliders in the
 * middle of this, so Step and Unregister both change touching_ before they call out. Ray casts
 * read the same collider list and do not depend on Step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <numeric>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shapes.h"

namespace platform {

bool Physics::queriesHitTriggers = true;
Vector3 Physics::gravity = Vector3(0, -9.81f, 0);

// Colliders may outlive the world; a cleared world_ keeps their later disable or destructor from
// calling into it.
PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) c->world_ = nullptr;
    for (Rigidbody* b : bodies_) b->world_ = nullptr;
}

void PhysicsWorld::Register(Collider* c) {
    if (!c || c->world_ == this) return;
    if (c->world_) c->world_->Unregister(c);
    c->world_ = this;
    // A new number on every registration: a collider that is disabled and enabled again gets new
    // pair keys, so old pairs cannot be mistaken for its new ones.
    c->sequence_ = nextSequence_++;
    colliders_.push_back(c);
}

void PhysicsWorld::Unregister(Collider* c, bool notify) {
    if (!c || c->world_ != this) return;
    std::erase(colliders_, c);
    // Cleared before any callback, so an Unregister of the same collider from inside one returns
    // at the first check.
    c->world_ = nullptr;
    // Take the pairs out first: the exit callbacks may change the world again.
    std::vector<Contact> gone;
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (it->second.a == c || it->second.b == c) {
            gone.push_back(it->second);
            it = touching_.erase(it);
        } else {
            ++it;
        }
    }
    if (!notify) return;
    for (const Contact& contact : gone) {
        Send(*contact.a, *contact.b, false);
        if (contact.announced) Send(*contact.b, *contact.a, false);
    }
}

void PhysicsWorld::Register(Rigidbody* body) {
    if (!body || body->world_ == this) return;
    if (body->world_) body->world_->Unregister(body);
    body->world_ = this;
    bodies_.push_back(body);
}

void PhysicsWorld::Unregister(Rigidbody* body) {
    if (!body || body->world_ != this) return;
    std::erase(bodies_, body);
    body->world_ = nullptr;
}

PhysicsWorld::Key PhysicsWorld::KeyOf(const Collider* a, const Collider* b) {
    // The smaller number goes first, so numbers 7 and 3 give Key{3, 7} in either argument order.
    return a->sequence_ < b->sequence_ ? Key{a->sequence_, b->sequence_} : Key{b->sequence_, a->sequence_};
}

bool PhysicsWorld::IsTouching(const Collider* a, const Collider* b) const {
    if (!a || !b || a->world_ != this || b->world_ != this) return false;
    return touching_.count(KeyOf(a, b)) != 0;
}

// Both colliders are still in this world under the same registration.
bool PhysicsWorld::Current(const Key& key, const Contact& c) const {
    // The key is recomputed because a collider re-registered in a callback is in this world again,
    // but under a new number.
    return c.a->world_ == this && c.b->world_ == this && KeyOf(c.a, c.b) == key;
}

void PhysicsWorld::Integrate(float dt) {
    const std::vector<Rigidbody*> bodies = bodies_;
    for (Rigidbody* body : bodies) {
        if (body->world_ != this || body->isKinematic) continue;
        // Velocity changes first and the new value moves the body: from rest with dt 0.02, y
        // velocity becomes -0.1962 and the move is -0.003924.
        if (body->useGravity) body->velocity += Physics::gravity * dt;
        if (body->velocity.sqrMagnitude() > 0) {
            Transform& t = body->transform();
            t.SetPosition(t.position() + body->velocity * dt);
        }
    }
}

std::map<PhysicsWorld::Key, PhysicsWorld::Contact> PhysicsWorld::FindOverlaps() const {
    struct Entry {
        Collider* collider;
        ColliderShape shape;
        Bounds box;
        Rigidbody* body;
    };
    std::vector<Entry> entries;
    entries.reserve(colliders_.size());
    for (Collider* c : colliders_) {
        const ColliderShape s = c->worldShape();
        entries.push_back(Entry{c, s, shapes::BoundsOf(s), c->attachedRigidbody()});
    }
    // Sweep along x: only boxes whose x ranges meet are compared.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t i, std::size_t j) { return entries[i].box.min().x < entries[j].box.min().x; });
    std::map<Key, Contact> found;
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const Entry& a = entries[order[oi]];
        const float maxX = a.box.max().x;
        for (std::size_t oj = oi + 1; oj < order.size(); ++oj) {
            const Entry& b = entries[order[oj]];
            // Entries are sorted by min x, so no later one starts further left: if a ends at 2, a
            // b starting at 3 ends the inner loop.
            if (b.box.min().x > maxX) break;
            if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
            // At least one side needs a Rigidbody; this also keeps the equality below from
            // matching two nulls.
            if (!a.body && !b.body) continue;
            if (a.body == b.body) continue;  // parts of one body
            if (!a.box.Intersects(b.box) || !shapes::Overlap(a.shape, b.shape)) continue;
            const bool aFirst = a.collider->sequence_ < b.collider->sequence_;
            // The collider registered earlier becomes a and so hears of events first; Step stores
            // its own copies with announced false.
            found.emplace(KeyOf(a.collider, b.collider),
                          aFirst ? Contact{a.collider, b.collider, true} : Contact{b.collider, a.collider, true});
        }
    }
    return found;
}

void PhysicsWorld::Step() {
    const float dt = Engine::HasCurrent() ? Engine::Current().clock().fixedDeltaTime : 0.02f;
    Integrate(dt);

    const std::map<Key, Contact> now = FindOverlaps();
    std::vector<std::pair<Key, Contact>> exits, enters;
    for (const auto& [key, contact] : touching_)
        if (!now.count(key)) exits.emplace_back(key, contact);
    for (const auto& [key, contact] : now)
        if (!touching_.count(key)) enters.emplace_back(key, contact);

    // Callbacks may disable, deactivate or move colliders; every event checks that its pair
    // is still what it was before it is delivered.
    for (const auto& [key, contact] : exits) {
        auto it = touching_.find(key);
        if (it == touching_.end()) continue;  // already reported when a collider left
        const bool announced = it->second.announced;
        // Erased before sending, so IsTouching is already false in the callback and an Unregister
        // there does not report the exit again.
        touching_.erase(it);
        Send(*contact.a, *contact.b, false);
        if (announced) Send(*contact.b, *contact.a, false);
    }
    for (const auto& [key, contact] : enters) {
        if (!Current(key, contact) || touching_.count(key)) continue;
        // Stored as unannounced before a is told: if a's callback unregisters either collider,
        // Unregister finds the pair and sends the exit to a alone.
        touching_.emplace(key, Contact{contact.a, contact.b, false});
        Send(*contact.a, *contact.b, true);
        auto it = touching_.find(key);
        if (it == touching_.end()) continue;  // ended in a's callback: b never hears of it
        // Set before b is told, so that b also gets its exit if its own callback ends the pair.
        it->second.announced = true;
        Send(*contact.b, *contact.a, true);
    }
}

// Tells the components on the collider's own object and, when its Rigidbody sits on another
// object, those there too; a body on the same object causes no second call.
void PhysicsWorld::Send(Collider& self, Collider& other, bool enter) {
    std::vector<SceneObject*> targets{&self.gameObject()};
    if (Rigidbody* body = self.attachedRigidbody(); body && &body->gameObject() != targets[0])
        targets.push_back(&body->gameObject());
    for (SceneObject* target : targets) {
        for (Component* c : target->GetComponents<Component>()) {
            if (enter) c->OnTriggerEnter(other);
            else c->OnTriggerExit(other);
        }
    }
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) const {
    std::vector<RaycastHit> hits;
    // The negated test also turns away a NaN distance; the limit on the squared length rejects
    // directions shorter than about 1e-6.
    if (!(maxDistance >= 0) || ray.direction.sqrMagnitude() < 1e-12f) return hits;
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    for (Collider* c : colliders_) {
        const int layer = c->gameObject().layer;
        // Shifting by a layer outside 0 to 31 would be undefined, so such objects are not hit;
        // layer 3 needs the bit of value 8 in the mask.
        if (layer < 0 || layer > 31 || !(layerMask & (1 << layer))) continue;
        if (c->isTrigger && !hitTriggers) continue;
        RaycastHit hit;
        if (c->Raycast(ray, hit, maxDistance)) hits.push_back(hit);
    }
    // Stable, so hits at equal distance stay in registration order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    if (!Engine::HasCurrent()) return false;
    auto hits = Engine::Current().physics().RaycastAll(ray, maxDistance, layerMask, triggers);
    if (hits.empty()) return false;
    // The list is sorted by distance, so the front is the nearest; on a miss hit keeps its old
    // value.
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    if (!Engine::HasCurrent()) return {};
    return Engine::Current().physics().RaycastAll(ray, maxDistance, layerMask, triggers);
}

}  // namespace platform
