/*
 * Exposes the mesh to reflection twice, as the mesh itself and as a built-in shape's name.
 */
#include "platform/graphics/MeshFilter.h"

#include "platform/core/Reflection.h"
#include "platform/graphics/Mesh.h"

namespace platform {

void MeshFilter::Describe(TypeInfo<MeshFilter>& t) {
    t.Field("mesh", &MeshFilter::mesh).Property("primitive", &MeshFilter::primitive, &MeshFilter::SetPrimitive);
}

std::string MeshFilter::primitive() const {
    for (const char* name : {"Quad", "Cube", "Sphere"})
        if (mesh && mesh == Mesh::Primitive(name)) return name;
    return {};
}

// An empty name, which primitive() returns for other meshes, changes nothing; an unknown name
// throws and keeps the current mesh.
void MeshFilter::SetPrimitive(const std::string& name) {
    if (name.empty()) return;
    auto m = Mesh::Primitive(name);
    if (!m) throw FieldError("unknown primitive \"" + name + "\" (Quad, Cube or Sphere)");
    mesh = std::move(m);
}

}  // namespace platform
