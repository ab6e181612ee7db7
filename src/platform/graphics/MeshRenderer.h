#pragma once
// Draws the mesh of the MeshFilter on the same object with the renderer's materials.
#include "platform/graphics/Renderer.h"

namespace platform {

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeInfo<MeshRenderer>& t);
    // The mesh's bounds; empty at the origin without a mesh.
    Bounds localBounds() const override;
};

}  // namespace platform
