/*
 * Puts a body into the current engine's physics world when it is enabled and takes it out on
 * disable or destruction; the code here only reads world_, and a null one means there is nothing
 * to leave.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

void Rigidbody::Describe(TypeInfo<Rigidbody>& t) {
    t.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("mass", &Rigidbody::mass)
        .Field("velocity", &Rigidbody::velocity);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(this);
}

void Rigidbody::OnEnable() {
    if (Engine::HasCurrent()) Engine::Current().physics().Register(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(this);
}

}  // namespace platform
