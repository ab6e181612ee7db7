#pragma once
// A rotation as a unit quaternion; Euler angles in degrees, applied Z, then X, then Y.
#include <iosfwd>
#include <string>

#include "platform/math/Vector3.h"

namespace platform {

// Conventions (left-handed, Y up): a positive angle about +Y turns +Z (forward) towards +X (right),
// a positive angle about +X turns forward towards -Y (down), a positive angle about +Z turns +X towards +Y.
// Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr float kEpsilon = 0.000001f;

    // The default is the identity rotation (not the zero quaternion).
    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // 0..3 are x, y, z, w; any other index is a programming error.
    float& operator[](int index);
    float operator[](int index) const;

    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    // Euler angles in degrees, each in [0, 360). Pitch (x) comes back in [0, 90] or [270, 360); when the
    // rotation is the same with pitch beyond +-90 the equivalent triple is returned. At pitch +-90 (gimbal
    // lock) z is 0 and y carries the whole turn.
    Vector3 eulerAngles() const;
    // Angle in degrees in [0, 360] and unit axis; the identity gives 0 and (1, 0, 0).
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // Unit length, or the identity for a quaternion too short to normalise.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }
    // Exact comparison; == is approximate.
    bool Equals(const Quaternion& other) const {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    // "(x, y, z, w)" with `decimals` places.
    std::string ToString(int decimals = 5) const;

    static const Quaternion identity;

    // Degrees; order Z, then X, then Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Rotation by angle degrees about axis (any length); the identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Rotation that turns +Z towards forward and +Y as close to upwards as possible. When forward and
    // upwards are parallel it is the shortest turn from +Z to forward; a zero forward gives the identity.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    // Shortest rotation turning the direction from into to; the identity when either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // The conjugate: the inverse of a unit quaternion.
    static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Spherical interpolation along the shorter arc (t clamped).
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc (t clamped).
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta degrees.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }

    // Applies rhs first, then lhs.
    friend constexpr Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
        return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
    }
    Quaternion& operator*=(const Quaternion& rhs) { return *this = *this * rhs; }
    // Rotates the vector.
    friend Vector3 operator*(const Quaternion& rotation, const Vector3& point);
    // Approximate: Dot > 1 - 1e-6, i.e. unit quaternions within about 0.16 degrees of each other.
    // q and -q are the same rotation but do not compare equal; use Angle for that.
    friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - kEpsilon; }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

std::ostream& operator<<(std::ostream& out, const Quaternion& q);

}  // namespace platform
