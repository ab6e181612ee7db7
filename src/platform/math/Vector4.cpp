/*
 * Implements indexing, measuring, interpolation, projection and printing for 4D vectors. All four
 * components count equally, so w contributes to lengths, distances and steps just as x, y and z
 * do. Operations that divide by a length check it first and return a defined value for degenerate
 * input.
 */
#include "platform/math/Vector4.h"

#include <cassert>
#include <cmath>
#include <ostream>

#include "platform/math/MathFormat.h"

namespace platform {

float& Vector4::operator[](int index) {
    assert(index >= 0 && index < 4 && "Vector4 index out of range");
    switch (index) {
        case 1: return y;
        case 2: return z;
        case 3: return w;
        // Serves index 0, and out-of-range values when assertions are compiled out.
        default: return x;
    }
}

// Reuses the switch above. Casting away const is harmless here because the reference is only read
// and the result is returned by value.
float Vector4::operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

float Vector4::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector4 Vector4::normalized() const {
    float length = magnitude();
    if (length > kEpsilon) return *this / length;
    return zero;
}

std::string Vector4::ToString(int decimals) const {
    return "(" + detail::FormatFixed(x, decimals) + ", " + detail::FormatFixed(y, decimals) + ", " +
           detail::FormatFixed(z, decimals) + ", " + detail::FormatFixed(w, decimals) + ")";
}

float Vector4::Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    Vector4 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // Reaching the target returns it exactly and also keeps a zero distance out of the division
    // below. A negative delta skips the squared comparison and steps away from the target.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b) {
    float sqrLength = Dot(b, b);
    // A near-zero b has no direction to project onto.
    if (sqrLength < Mathf::Epsilon) return zero;
    return b * (Dot(a, b) / sqrLength);
}

Vector4 Vector4::Min(const Vector4& a, const Vector4& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
}

Vector4 Vector4::Max(const Vector4& a, const Vector4& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
}

// Streams five decimals, where a plain ToString() call uses two.
std::ostream& operator<<(std::ostream& out, const Vector4& v) { return out << v.ToString(5); }

}  // namespace platform
