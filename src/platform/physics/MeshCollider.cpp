/*
 * Turns a mesh into a box shape by taking the mesh's own bounds through the object's transform.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Reflection.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/physics/Shapes.h"

namespace platform {

void MeshCollider::Describe(TypeInfo<MeshCollider>& t) {
    t.Base<Collider>().Field("sharedMesh", &MeshCollider::sharedMesh);
}

ColliderShape MeshCollider::worldShape() const {
    std::shared_ptr<Mesh> mesh = sharedMesh;
    if (!mesh)
        if (const MeshFilter* f = GetComponent<MeshFilter>()) mesh = f->mesh;
    // Without a mesh from either source a default-constructed Bounds is used, so a null mesh is
    // never dereferenced.
    const Bounds b = mesh ? mesh->bounds() : Bounds();
    return shapes::BoxShape(transform(), b.center, b.size());
}

}  // namespace platform
