#pragma once
// Draws a mesh bent by bones: each vertex follows up to four bone transforms by its weights
// (skinning happens on the GPU). The importer makes one for every skinned glTF mesh; its bounds
// follow the pose.
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Bounds.h"
#include "platform/graphics/Renderer.h"
#include "platform/math/Matrix4x4.h"

namespace platform {

template <class T> class TypeInfo;
class Mesh;
class Transform;

class SkinnedMeshRenderer : public Renderer {
public:
    static void Describe(TypeInfo<SkinnedMeshRenderer>& t);
    // Bones one draw call can take; a mesh with more is skinned on the CPU instead.
    static constexpr int kMaxGpuBones = 128;

    std::shared_ptr<Mesh> sharedMesh;
    // By the indices of the mesh's bone weights; bindposes() of the mesh match them.
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    // Per bone: from the mesh's bind space into this object's space as the bones stand now.
    // A bone that is gone keeps its bind pose.
    void BoneMatrices(std::vector<Matrix4x4>& out) const;
    // Writes the posed vertices and normals (in this object's space) into `mesh`.
    void BakeMesh(Mesh& mesh) const;
    // The box around the posed mesh in this object's space.
    Bounds localBounds() const override;
    // The same for bone matrices already at hand (from BoneMatrices).
    Bounds BoundsFor(const std::vector<Matrix4x4>& boneMatrices) const;

private:
    // Per bone, the box of the vertices it moves, in the bone's bind space.
    struct BoneBox {
        Vector3 min, max;
        bool used = false;
        Matrix4x4 bindInverse;  // bind space back to mesh space
    };
    void RefreshBoxes() const;
    mutable std::vector<BoneBox> boxes_;
    mutable const Mesh* boxesMesh_ = nullptr;
    mutable std::uint64_t boxesVersion_ = 0;
};

}  // namespace platform
