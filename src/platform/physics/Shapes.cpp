/*
 * Answers geometric questions about colliders in world space: where a ray enters a shape, whether
 * two shapes meet and which axis-aligned box encloses one. The routines work on a ColliderShape,
 * whose box axes are unit vectors, so a dot product with an axis gives a coordinate in the box's
 * own frame. RayEnter and Overlap choose the routine by the kinds of the shapes. No state is kept
 * between calls.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Transform.h"

namespace platform::shapes {
namespace {

// Narrows the ray to the stretch that lies within all three slabs; the slab entered last gives the
// face that is hit. With half size 1 and a start at x = -3 heading along +x, t1 is 2 and t2 is 4,
// so the distance is 2 and the normal points to -x.
bool RayBox(const ColliderShape& s, const Vector3& origin, const Vector3& dir, float& distance, Vector3& normal) {
    // Slabs in the box's own frame; distances along the ray are the same in both frames.
    const Vector3 rel = origin - s.center;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        const float o = Vector3::Dot(rel, s.axes[i]);
        const float d = Vector3::Dot(dir, s.axes[i]);
        const float h = s.halfSize[i];
        // A ray parallel to a slab would divide by nearly zero. It is either outside the slab for
        // its whole length or gets no limit from it.
        if (std::fabs(d) < 1e-12f) {
            if (o < -h || o > h) return false;
            continue;
        }
        float t1 = (-h - o) / d, t2 = (h - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
            enterSign = d > 0 ? -1.f : 1.f;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    if (enterAxis < 0 || enter < 0) return false;  // inside, or the box is behind
    distance = enter;
    normal = s.axes[enterAxis] * enterSign;
    return true;
}

// Solves t*t + 2*b*t + c = 0 for the nearer root, which holds only for a unit direction. A start 3
// units before a sphere of radius 1 gives b = -3, c = 8, disc = 1 and t = 2.
bool RaySphere(const ColliderShape& s, const Vector3& origin, const Vector3& dir, float& distance, Vector3& normal) {
    const Vector3 m = origin - s.center;
    const float b = Vector3::Dot(m, dir);
    const float c = Vector3::Dot(m, m) - s.radius * s.radius;
    if (c > 0 && b > 0) return false;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0) return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0) return false;  // the origin is inside
    distance = t;
    const Vector3 p = origin + dir * t;
    // A sphere of radius 0 has no surface direction and would divide by zero, so the normal faces
    // back along the ray.
    normal = s.radius > 0 ? (p - s.center) / s.radius : -dir;
    return true;
}

Vector3 ClosestOnBox(const ColliderShape& box, const Vector3& p) {
    const Vector3 rel = p - box.center;
    Vector3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float d = std::clamp(Vector3::Dot(rel, box.axes[i]), -box.halfSize[i], box.halfSize[i]);
        q += box.axes[i] * d;
    }
    return q;
}

bool BoxBox(const ColliderShape& a, const ColliderShape& b) {
    // Separating axes: 3 + 3 face normals and 9 edge cross products.
    constexpr float kParallel = 1e-6f;
    // The small margin added to absR covers nearly parallel edges: their cross product is close to
    // zero, and rounding alone could otherwise pass for a gap between the boxes.
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    const Vector3 d = b.center - a.center;
    const float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]), Vector3::Dot(d, a.axes[2])};
    const Vector3& ea = a.halfSize;
    const Vector3& eb = b.halfSize;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb.x * absR[i][0] + eb.y * absR[i][1] + eb.z * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea.x * absR[0][j] + ea.y * absR[1][j] + ea.z * absR[2][j];
        const float tb = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tb) > ra + eb[j]) return false;
    }
    // The cross products are not normalised: the distance and both radii carry the same length
    // factor, so the comparison still holds.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool RayEnter(const ColliderShape& s, const Vector3& origin, const Vector3& direction, float& distance,
              Vector3& normal) {
    if (direction.sqrMagnitude() < 1e-12f) return false;
    return s.kind == ColliderShape::Kind::Box ? RayBox(s, origin, direction, distance, normal)
                                              : RaySphere(s, origin, direction, distance, normal);
}

bool Overlap(const ColliderShape& a, const ColliderShape& b) {
    using Kind = ColliderShape::Kind;
    if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) {
        const float r = a.radius + b.radius;
        return (a.center - b.center).sqrMagnitude() <= r * r;
    }
    if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxBox(a, b);
    const ColliderShape& box = a.kind == Kind::Box ? a : b;
    const ColliderShape& sphere = a.kind == Kind::Box ? b : a;
    // A sphere centre inside the box is its own closest point, so the distance is 0 and the shapes
    // overlap.
    return (ClosestOnBox(box, sphere.center) - sphere.center).sqrMagnitude() <= sphere.radius * sphere.radius;
}

ColliderShape BoxShape(const Transform& t, const Vector3& center, const Vector3& size) {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = t.TransformPoint(center);
    const Quaternion q = t.rotation();
    s.axes[0] = q * Vector3::right;
    s.axes[1] = q * Vector3::up;
    s.axes[2] = q * Vector3::forward;
    const Vector3 scale = t.lossyScale();
    // Mirrored (negative) scales and sizes must not give negative half sizes, since the clamp and
    // slab tests need -h <= h.
    s.halfSize = Vector3(std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z)) * 0.5f;
    return s;
}

Bounds BoundsOf(const ColliderShape& s) {
    Bounds out;
    out.center = s.center;
    if (s.kind == ColliderShape::Kind::Sphere) {
        out.extents = Vector3(s.radius, s.radius, s.radius);
        return out;
    }
    // Each world axis sums how far the three box axes reach along it. A box of half size 1 turned
    // by 45 degrees about z reaches about 0.707 + 0.707 = 1.414 along x and y.
    for (int row = 0; row < 3; ++row) {
        out.extents[row] = std::fabs(s.axes[0][row]) * s.halfSize.x + std::fabs(s.axes[1][row]) * s.halfSize.y +
                           std::fabs(s.axes[2][row]) * s.halfSize.z;
    }
    return out;
}

}  // namespace platform::shapes
