#pragma once
// A body that moves by itself: it carries the colliders on its object and below it, and it
// is what makes trigger volumes report (a pair reports only when one side has a body).
// Motion is plain: velocity and optional gravity, no collision response.
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace platform {

template <class T> class TypeInfo;
class PhysicsWorld;

class Rigidbody : public Component {
public:
    static void Describe(TypeInfo<Rigidbody>& t);
    ~Rigidbody() override;

    // Kinematic bodies move only when code moves them.
    bool isKinematic = false;
    bool useGravity = false;
    float mass = 1.f;
    Vector3 velocity;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace platform
