#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace platform {

void PhysicsWorld::Register(Collider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void PhysicsWorld::Unregister(Collider* c) {
    std::erase(colliders_, c);
    std::erase_if(touching_, [c](const auto& p) { return p.first == c || p.second == c; });
}

void PhysicsWorld::Step() {}

bool Physics::Raycast(const Ray&, RaycastHit&, float, int) { return false; }
std::vector<RaycastHit> Physics::RaycastAll(const Ray&, float, int) { return {}; }

}  // namespace platform
