#pragma once
// An axis-aligned box by centre and extents (half sizes): mesh, renderer and collider bounds.
#include <iosfwd>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    // size is the full size (twice the extents).
    Bounds(const Vector3& center, const Vector3& size) : center(center), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max);
    // Grows to hold the point / the other box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    // Faces belong to the box.
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;

    // The axis-aligned box around this box carried through a transform (its eight corners).
    Bounds Transformed(const Matrix4x4& matrix) const;

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
};

std::ostream& operator<<(std::ostream& out, const Bounds& b);

}  // namespace platform
