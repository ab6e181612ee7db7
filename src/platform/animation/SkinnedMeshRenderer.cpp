/*
 * Poses a mesh by its bones and bounds the result without visiting the vertices again for each
 * pose. BoneMatrices is the common step: BakeMesh blends its matrices per vertex on the CPU, and
 * BoundsFor carries one cached box per bone through them. RefreshBoxes rebuilds those boxes only
 * when the mesh or its version changes, because they are kept in bind space and do not depend on
 * the pose. Results are in the space of this object's transform.
 */
#include "platform/animation/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Mesh.h"

namespace platform {

void SkinnedMeshRenderer::Describe(TypeInfo<SkinnedMeshRenderer>& t) {
    t.Base<Renderer>().Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh).Field("bones", &SkinnedMeshRenderer::bones)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone);
}

// Each product reads right to left: bind space of the bone, then world, then this object. With the
// object at the origin, a bone bound at height 1 and now at 1.5 takes a vertex at height 1 to 0
// and then to 1.5.
void SkinnedMeshRenderer::BoneMatrices(std::vector<Matrix4x4>& out) const {
    out.clear();
    const std::size_t count = bones.size();
    out.reserve(count);
    const Matrix4x4 toLocal = transform().worldToLocalMatrix();
    static const std::vector<Matrix4x4> kNone;
    const auto& binds = sharedMesh ? sharedMesh->bindposes() : kNone;
    // World matrices of the bones, each from its parent's when the parent is an earlier bone
    // (joints come parents first), so a chain is walked once rather than once per bone.
    std::vector<const Transform*> resolved(count);
    std::vector<Matrix4x4> world(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Transform* bone = bones[i].get();
        resolved[i] = bone;
        if (!bone) continue;
        const Transform* parent = bone->parent();
        std::size_t j = 0;
        while (j < i && resolved[j] != parent) ++j;
        // A root bone has a null parent, which would match the empty slot of a missing bone, so
        // the parent is tested too. If the parent is outside the list or later in it, the bone's
        // own world matrix is used.
        if (parent && j < i)
            world[i] = world[j] * Matrix4x4::TRS(bone->localPosition(), bone->localRotation(), bone->localScale());
        else
            world[i] = bone->localToWorldMatrix();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Matrix4x4 bind = i < binds.size() ? binds[i] : Matrix4x4::identity;
        // A missing bone leaves its vertices where the bind pose had them.
        out.push_back(resolved[i] ? toLocal * world[i] * bind : Matrix4x4::identity);
    }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& mesh) const {
    if (!sharedMesh) {
        mesh.Clear();
        return;
    }
    std::vector<Matrix4x4> m;
    BoneMatrices(m);
    const auto& v = sharedMesh->vertices();
    const auto& n = sharedMesh->normals();
    const auto& w = sharedMesh->boneWeights();
    std::vector<Vector3> pv(v.size()), pn(n.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        Vector3 p, q;
        float total = 0;
        if (i < w.size())
            for (int k = 0; k < 4; ++k) {
                const float wk = w[i].weight[static_cast<std::size_t>(k)];
                const int b = w[i].boneIndex[static_cast<std::size_t>(k)];
                // Written as a negated test so that a NaN weight is skipped as well.
                if (!(wk > 0) || b < 0 || static_cast<std::size_t>(b) >= m.size()) continue;
                p += m[static_cast<std::size_t>(b)].MultiplyPoint3x4(v[i]) * wk;
                if (i < n.size()) q += m[static_cast<std::size_t>(b)].MultiplyVector(n[i]) * wk;
                total += wk;
            }
        // No usable weight: the vertex keeps its place in the shared mesh instead of collapsing to
        // the origin.
        if (total <= 0) {
            p = v[i];
            if (i < n.size()) q = n[i];
        }
        // Blending shortens normals: two at right angles with weights of 0.5 give a length of
        // about 0.71.
        pv[i] = p;
        if (i < n.size()) pn[i] = q.normalized();
    }
    // The target must not be sharedMesh itself, whose UVs, colors and triangles are still read
    // after this. Bone weights are not passed on, since the vertices are already posed.
    mesh.Clear();
    mesh.SetVertices(std::move(pv));
    mesh.SetNormals(std::move(pn));
    mesh.SetUV(sharedMesh->uv());
    mesh.SetColors(sharedMesh->colors());
    mesh.SetTriangles(sharedMesh->triangles());
}

void SkinnedMeshRenderer::RefreshBoxes() const {
    if (boxesMesh_ == sharedMesh.get() && sharedMesh && boxesVersion_ == sharedMesh->version()) return;
    boxesMesh_ = sharedMesh.get();
    boxesVersion_ = sharedMesh ? sharedMesh->version() : 0;
    boxes_.clear();
    if (!sharedMesh) return;
    const auto& v = sharedMesh->vertices();
    const auto& w = sharedMesh->boneWeights();
    const auto& binds = sharedMesh->bindposes();
    // One more box for vertices that no bone moves.
    boxes_.assign(binds.size() + 1, BoneBox{});
    for (std::size_t b = 0; b < binds.size(); ++b) boxes_[b].bindInverse = binds[b].inverse();
    for (std::size_t i = 0; i < v.size(); ++i) {
        bool moved = false;
        if (i < w.size())
            for (int k = 0; k < 4; ++k) {
                const int b = w[i].boneIndex[static_cast<std::size_t>(k)];
                if (!(w[i].weight[static_cast<std::size_t>(k)] > 0) || b < 0 || static_cast<std::size_t>(b) >= binds.size()) continue;
                moved = true;
                const Vector3 p = binds[static_cast<std::size_t>(b)].MultiplyPoint3x4(v[i]);
                BoneBox& box = boxes_[static_cast<std::size_t>(b)];
                // The first point replaces the default corners, so the box does not stretch to the
                // origin.
                box.min = box.used ? Vector3::Min(box.min, p) : p;
                box.max = box.used ? Vector3::Max(box.max, p) : p;
                box.used = true;
            }
        if (!moved) {
            BoneBox& box = boxes_.back();
            box.min = box.used ? Vector3::Min(box.min, v[i]) : v[i];
            box.max = box.used ? Vector3::Max(box.max, v[i]) : v[i];
            box.used = true;
        }
    }
}

Bounds SkinnedMeshRenderer::localBounds() const {
    if (!sharedMesh || sharedMesh->vertices().empty()) return Bounds();
    if (sharedMesh->boneWeights().empty()) return sharedMesh->bounds();
    std::vector<Matrix4x4> m;
    BoneMatrices(m);
    return BoundsFor(m);
}

Bounds SkinnedMeshRenderer::BoundsFor(const std::vector<Matrix4x4>& m) const {
    if (!sharedMesh || sharedMesh->vertices().empty()) return Bounds();
    if (sharedMesh->boneWeights().empty()) return sharedMesh->bounds();
    RefreshBoxes();
    // A posed vertex is a weighted mean of its bones' moves, so it lies inside the boxes of
    // its bones carried along by those bones.
    bool any = false;
    Vector3 lo, hi;
    auto add = [&](const Matrix4x4& to, const BoneBox& box) {
        for (int c = 0; c < 8; ++c) {
            // The bits of c pick the corner: 5 is binary 101, so max x, min y, max z. All eight
            // are needed because a rotated box can have its extremes at any of them.
            const Vector3 corner((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y, (c & 4) ? box.max.z : box.min.z);
            const Vector3 p = to.MultiplyPoint3x4(corner);
            lo = any ? Vector3::Min(lo, p) : p;
            hi = any ? Vector3::Max(hi, p) : p;
            any = true;
        }
    };
    for (std::size_t b = 0; b + 1 < boxes_.size(); ++b) {
        if (!boxes_[b].used) continue;
        // Bind space to mesh space is the inverse bindpose; BoneMatrices already applied it.
        const Matrix4x4& bindInverse = boxes_[b].bindInverse;
        // m[b] * bindInverse cancels the bindpose, leaving bone to object. With a missing bone
        // m[b] is the identity, so the box goes back to its place in the unposed mesh.
        add(b < m.size() ? m[b] * bindInverse : bindInverse, boxes_[b]);
    }
    if (!boxes_.empty() && boxes_.back().used) add(Matrix4x4::identity, boxes_.back());
    Bounds out;
    out.SetMinMax(lo, hi);
    return out;
}

}  // namespace platform
