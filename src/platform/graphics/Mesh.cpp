/*
 * Stores mesh data and generates the built-in quad, cube and sphere. Positions have to be set
 * before triangles, because SetTriangles checks every index against the current vertex count; the
 * three Create functions follow that order. Changes to the mesh data raise the version, while
 * recomputing the bounds alone does not. Primitive builds each named shape on first request and
 * hands out the same object afterwards.
 */
#include "platform/graphics/Mesh.h"

#include <cmath>
#include <map>

namespace platform {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
    Touch();
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    if (triangles.size() % 3 != 0) return false;
    // With 4 vertices, indices 0 to 3 pass and 4 is refused. The old list is replaced only after
    // the whole loop has passed.
    for (int i : triangles)
        if (i < 0 || i >= vertexCount()) return false;
    triangles_ = std::move(triangles);
    Touch();
    return true;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from the first vertex rather than from zero keeps the origin out of the bounds of a
    // mesh that lies away from it.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size());
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out.
        const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // The cross product is added without normalising. Its length is twice the triangle's area,
        // so larger faces pull a shared vertex's normal further their way.
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    Touch();
}

std::shared_ptr<Mesh> Mesh::CreateQuad() {
    auto m = std::make_shared<Mesh>();
    m->SetName("Quad");
    m->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    m->SetNormals(std::vector<Vector3>(4, Vector3::back));
    m->SetUV({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // For the first triangle, (b - a) x (c - a) is (0, 1, 0) x (1, 0, 0) = (0, 0, -1), which
    // agrees with the normals set above.
    m->SetTriangles({0, 2, 1, 2, 3, 1});
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateCube() {
    auto m = std::make_shared<Mesh>();
    m->SetName("Cube");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    // Each face seen from outside: `up` is its up direction, right = Cross(up, -normal).
    const Vector3 faces[6][2] = {{Vector3::right, Vector3::up},  {Vector3::left, Vector3::up},
                                 {Vector3::up, Vector3::forward}, {Vector3::down, Vector3::back},
                                 {Vector3::forward, Vector3::up}, {Vector3::back, Vector3::up}};
    for (const auto& f : faces) {
        const Vector3 normal = f[0], up = f[1] * 0.5f;
        // For the +X face this is (0, 1, 0) x (-1, 0, 0) = (0, 0, 1), halved to reach from the
        // face's centre to its edge.
        const Vector3 right = Vector3::Cross(f[1], -normal) * 0.5f;
        const Vector3 c = normal * 0.5f;
        // Each face gets four vertices of its own, 24 in all, because a cube corner needs a
        // different normal on each face. The second face has base 4 and indices 4, 6, 5 and 6, 7,
        // 5.
        const int base = static_cast<int>(v.size());
        v.insert(v.end(), {c - right - up, c + right - up, c - right + up, c + right + up});
        n.insert(n.end(), 4, normal);
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        t.insert(t.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUV(std::move(uv));
    m->SetTriangles(std::move(t));
    return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto m = std::make_shared<Mesh>();
    m->SetName("Sphere");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    for (int i = 0; i <= rings; ++i) {
        // Latitude runs from -PI/2 at the south pole (i = 0) to PI/2 at the north pole (i =
        // rings).
        const float lat = Mathf::PI * (static_cast<float>(i) / rings - 0.5f);
        // The inclusive bound repeats the first column at the same positions with u = 1 instead of
        // 0, so the texture closes at the seam. The defaults give 17 x 25 = 425 vertices.
        for (int j = 0; j <= segments; ++j) {
            const float lon = 2.f * Mathf::PI * static_cast<float>(j) / segments;
            const Vector3 dir(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            v.push_back(dir * 0.5f);
            n.push_back(dir);
            uv.emplace_back(static_cast<float>(j) / segments, static_cast<float>(i) / rings);
        }
    }
    // Seen from outside, growing longitude runs to the left and growing latitude upwards.
    std::vector<int> t;
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const int br = i * row + j, bl = br + 1, tr = br + row, tl = tr + 1;
            // At a pole, a whole row of vertices shares one position, so one of the two triangles
            // would have no area. Skipping it leaves 24 x 30 = 720 triangles with the defaults.
            if (i > 0) t.insert(t.end(), {bl, tl, br});              // not at the south pole
            if (i + 1 < rings) t.insert(t.end(), {tl, tr, br});      // not at the north pole
        }
    }
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUV(std::move(uv));
    m->SetTriangles(std::move(t));
    return m;
}

// The cache keeps a reference, so a shape outlives its users, and editing it changes it for every
// holder. MeshFilter::primitive relies on this identity to recognise a shape by pointer.
std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m;
    if (name == "Quad") m = CreateQuad();
    else if (name == "Cube") m = CreateCube();
    else if (name == "Sphere") m = CreateSphere();
    else return nullptr;
    m->sourceText = "primitive:" + name;
    cache[name] = m;
    return m;
}

}  // namespace platform
