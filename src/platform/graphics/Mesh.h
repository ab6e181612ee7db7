#pragma once
// A triangle mesh: vertex positions, normals, texture coordinates and colours, triangle
// indices and the bounds of the positions. Front faces wind clockwise seen from the front.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/graphics/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

// The bones that move one vertex of a skinned mesh (indices into its renderer's bones) and how
// much each counts; the weights sum to 1.
struct BoneWeight {
    std::array<int, 4> boneIndex{};
    std::array<float, 4> weight{};
};

class Mesh final : public Asset {
public:
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<int>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Setting the positions recomputes the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals) { normals_ = std::move(normals); Touch(); }
    void SetUV(std::vector<Vector2> uv) { uv_ = std::move(uv); Touch(); }
    void SetColors(std::vector<Color> colors) { colors_ = std::move(colors); Touch(); }
    // Skinning: one entry per vertex (or none), and per bone the matrix from the mesh's space
    // into the bone's space at bind time.
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void SetBoneWeights(std::vector<BoneWeight> weights) { boneWeights_ = std::move(weights); Touch(); }
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void SetBindposes(std::vector<Matrix4x4> bindposes) { bindposes_ = std::move(bindposes); Touch(); }
    // Three indices per triangle; false (and nothing changed) when the count is not a multiple
    // of three or an index is outside the vertices.
    bool SetTriangles(std::vector<int> triangles);
    void Clear();

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Per-vertex normals as the normalised sum of the faces around each vertex.
    void RecalculateNormals();
    std::uint64_t version() const { return version_; }

    // Unit primitives centred on the origin: a quad in the XY plane facing -Z (towards a
    // camera looking along +Z), a cube, and a sphere of diameter 1.
    static std::shared_ptr<Mesh> CreateQuad();
    static std::shared_ptr<Mesh> CreateCube();
    static std::shared_ptr<Mesh> CreateSphere(int segments = 24, int rings = 16);
    // "Quad", "Cube" or "Sphere", shared between callers; null for any other name.
    static std::shared_ptr<Mesh> Primitive(const std::string& name);

private:
    void Touch() { ++version_; }

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::vector<int> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace platform
