#pragma once
// A mesh collider, approximated by the box around the mesh's bounds: `sharedMesh`, or the
// mesh of the MeshFilter on the same object when that is unset.
#include <memory>

#include "platform/physics/Collider.h"

namespace platform {

class Mesh;

class MeshCollider : public Collider {
public:
    static void Describe(TypeInfo<MeshCollider>& t);
    std::shared_ptr<Mesh> sharedMesh;
    ColliderShape worldShape() const override;
};

}  // namespace platform
