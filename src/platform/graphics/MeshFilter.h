#pragma once
// Holds the mesh that a MeshRenderer on the same object draws.
#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;
class Mesh;

class MeshFilter : public Component {
public:
    static void Describe(TypeInfo<MeshFilter>& t);

    std::shared_ptr<Mesh> mesh;

    // Scene files may name a built-in mesh instead: "Quad", "Cube" or "Sphere" (see Mesh::Primitive).
    std::string primitive() const;
    void SetPrimitive(const std::string& name);
};

}  // namespace platform
