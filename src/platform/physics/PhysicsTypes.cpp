/*
 * Binds physics component classes to strings in the registry; a string does not follow its C++
 * class name, so a renamed class must keep its old string for existing scene files.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/Reflection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.Register<BoxCollider>("BoxCollider");
    types.Register<Collider>("Collider");
    types.Register<MeshCollider>("MeshCollider");
    types.Register<Rigidbody>("Rigidbody");
    types.Register<SphereCollider>("SphereCollider");
}

}  // namespace platform
