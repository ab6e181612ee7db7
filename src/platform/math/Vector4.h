/*
 * Holds four floats with value semantics: operators and static functions return new vectors, while
 * Set, Normalize, the compound assignments and the mutable index operator change the object
 * itself. Short arithmetic is inline here, and operations needing roots, assertions or formatting
 * are only declared. Conversions to and from the smaller vectors must be written out, so w is
 * never added or lost by accident.
 */
#pragma once
// A 4D vector of floats: homogeneous points, matrix columns and rows, shader parameters.
#include <iosfwd>
#include <string>

#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Takes part in every component-wise operation, including length and dot product.
    float w = 0.0f;

    // Used both as the shortest length normalized() will divide by and as the distance below which
    // == holds.
    static constexpr float kEpsilon = 0.00001f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // Leaves w at 0; pass four values when w matters.
    constexpr Vector4(float x, float y, float z) : x(x), y(y), z(z), w(0.0f) {}
    // Explicit on purpose: an implicit w = 0 turns points into directions unnoticed.
    constexpr explicit Vector4(const Vector3& v, float w = 0.0f) : x(v.x), y(v.y), z(v.z), w(w) {}
    constexpr explicit Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3). Homogeneous
    // points need that division done beforehand.
    constexpr explicit operator Vector3() const { return {x, y, z}; }
    constexpr explicit operator Vector2() const { return {x, y}; }

    // 0..3 are x, y, z, w; any other index is a programming error.
    float& operator[](int index);
    // Returns a copy, so a const vector cannot be modified through it.
    float operator[](int index) const;

    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    float magnitude() const;
    // Avoids the root, which suits comparisons against a squared limit. Since w is included, (0,
    // 0, 0, 1) has length 1.
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Unit length, or zero for a vector too short to normalise.
    Vector4 normalized() const;
    void Normalize() { *this = normalized(); }
    // Exact comparison; == is approximate.
    bool Equals(const Vector4& other) const {
        // Works for infinite components too, whereas == subtracts first and infinity minus
        // infinity is NaN. A NaN component makes both comparisons false.
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    // "(x, y, z, w)" with `decimals` places.
    std::string ToString(int decimals = 2) const;

    // Only declared here because Vector4 is still incomplete inside its own body; the inline
    // constexpr definitions follow the struct.
    static const Vector4 zero;
    static const Vector4 one;
    // Test against the infinite constants with Equals, not ==.
    static const Vector4 positiveInfinity;
    static const Vector4 negativeInfinity;

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(const Vector4& a, const Vector4& b);
    static float Magnitude(const Vector4& v) { return v.magnitude(); }
    static float SqrMagnitude(const Vector4& v) { return v.sqrMagnitude(); }
    // Returns a normalised copy; the member overload without arguments changes the vector in
    // place.
    static Vector4 Normalize(const Vector4& v) { return v.normalized(); }
    // Clamps t to 0..1, while LerpUnclamped extrapolates: from 0 to 10, t = 1.5 gives 15.
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static Vector4 Scale(const Vector4& a, const Vector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static Vector4 Project(const Vector4& a, const Vector4& b);
    // Min and Max choose per component, so the result can equal neither input.
    static Vector4 Min(const Vector4& a, const Vector4& b);
    static Vector4 Max(const Vector4& a, const Vector4& b);

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }
    friend constexpr Vector4 operator*(const Vector4& v, float d) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
    friend constexpr Vector4 operator*(float d, const Vector4& v) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
    // Does not check d; a zero divisor yields infinities or NaN.
    friend constexpr Vector4 operator/(const Vector4& v, float d) { return {v.x / d, v.y / d, v.z / d, v.w / d}; }
    // The compound forms go through the binary operators, so the arithmetic is defined once.
    Vector4& operator+=(const Vector4& v) { return *this = *this + v; }
    Vector4& operator-=(const Vector4& v) { return *this = *this - v; }
    Vector4& operator*=(float d) { return *this = *this * d; }
    Vector4& operator/=(float d) { return *this = *this / d; }
    // Approximate: equal when closer than 1e-5.
    friend bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < kEpsilon * kEpsilon; }
};

// Inline lets each source file that includes this header share one definition.
inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity,
                                                   Mathf::Infinity};
inline constexpr Vector4 Vector4::negativeInfinity{-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity,
                                                   -Mathf::Infinity};

std::ostream& operator<<(std::ostream& out, const Vector4& v);

}  // namespace platform
