/*
 * Reflects only what the base renderer describes, and looks up the mesh filter on every bounds
 * request instead of keeping a pointer.
 */
#include "platform/graphics/MeshRenderer.h"

#include "platform/core/Reflection.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"

namespace platform {

void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t) { t.Base<Renderer>(); }

Bounds MeshRenderer::localBounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter && filter->mesh ? filter->mesh->bounds() : Bounds();
}

}  // namespace platform
