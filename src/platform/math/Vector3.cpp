/*
 * Implements 3D vector measuring, interpolation, turning, damping and projection. Slerp and
 * RotateTowards share one scheme: split each vector into length and direction, rotate the unit
 * direction about an axis, then multiply by a separately computed length. They fall back to
 * straight-line movement when a vector is too short or the directions nearly agree, and to
 * AnyPerpendicular when the directions are opposite, because the cross product gives no usable
 * axis in those cases. Angles inside the rotation helpers are radians, while Angle and SignedAngle
 * return degrees.
 */
#include "platform/math/Vector3.h"

#include <cassert>
#include <cmath>
#include <ostream>

#include "platform/math/MathFormat.h"

namespace platform {

namespace {

// A unit vector perpendicular to the unit vector n.
Vector3 AnyPerpendicular(const Vector3& n) {
    // Picks the coordinate plane in which n has at least about half of its squared length, so the
    // root below stays well away from zero. For n = (0, 0, 1) the first branch gives (0, -1, 0);
    // for n = (1, 0, 0) the second gives (0, 1, 0).
    constexpr float kOneOverSqrt2 = 0.70710678f;
    if (std::fabs(n.z) > kOneOverSqrt2) {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return {0.0f, -n.z * k, n.y * k};
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return {-n.y * k, n.x * k, 0.0f};
}

// Rotates v about the unit axis by angle radians (Rodrigues).
Vector3 RotateAboutAxis(const Vector3& v, const Vector3& axis, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    // The terms are the part of v that shrinks with the cosine, the sideways part, and the
    // correction that preserves the component along the axis. The axis must have unit length or
    // the result is scaled. Turning (0, 0, 1) about (0, 1, 0) by 90 degrees leaves only the cross
    // term, (1, 0, 0).
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

// Moves from towards to by at most maxDelta, never past it.
float MoveLength(float from, float to, float maxDelta) {
    float delta = to - from;
    // Both branches cap a positive distance: 5 towards 2 with maxDelta 1 has delta -3 and returns
    // 5 - 1 = 4. A negative maxDelta moves away from the goal.
    if (delta > 0.0f) return from + Mathf::Min(delta, maxDelta);
    return from - Mathf::Min(-delta, maxDelta);
}

}  // namespace

float& Vector3::operator[](int index) {
    assert(index >= 0 && index < 3 && "Vector3 index out of range");
    return index == 2 ? z : (index == 1 ? y : x);
}

float Vector3::operator[](int index) const {
    assert(index >= 0 && index < 3 && "Vector3 index out of range");
    return index == 2 ? z : (index == 1 ? y : x);
}

float Vector3::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector3 Vector3::normalized() const {
    float length = magnitude();
    // The threshold keeps a tiny length from being divided by, so callers must expect zero rather
    // than a unit vector.
    if (length > kEpsilon) return *this / length;
    return zero;
}

std::string Vector3::ToString(int decimals) const {
    return "(" + detail::FormatFixed(x, decimals) + ", " + detail::FormatFixed(y, decimals) + ", " +
           detail::FormatFixed(z, decimals) + ")";
}

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) return 0.0f;
    // Keeps acos in its domain when rounding takes the cosine of parallel vectors beyond 1 or -1.
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float aLength = a.magnitude();
    float bLength = b.magnitude();
    // A vector this short has no reliable direction to turn from or to.
    if (aLength < kEpsilon || bLength < kEpsilon) return LerpUnclamped(a, b, t);

    // Length is blended linearly and apart from the turn. From (2, 0, 0) to (0, 4, 0) at t = 0.5
    // the length is 3 and the turn 45 degrees, giving about (2.12, 2.12, 0).
    float length = aLength + (bLength - aLength) * t;
    Vector3 aUnit = a / aLength;
    float dot = Dot(a, b) / (aLength * bLength);
    // Nearly parallel vectors have a cross product close to zero, so the straight line replaces
    // the arc.
    if (dot > 1.0f - kEpsilon) return LerpUnclamped(a, b, t);
    if (dot < -1.0f + kEpsilon) {
        // Opposite directions: any perpendicular axis is as good as another.
        return RotateAboutAxis(aUnit, AnyPerpendicular(aUnit), Mathf::PI * t) * length;
    }
    Vector3 axis = Cross(a, b).normalized();
    // The two checks on dot above leave it strictly between -1 and 1, so acos needs no clamp here.
    return RotateAboutAxis(aUnit, axis, std::acos(dot) * t) * length;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 toTarget = target - current;
    float sqrDistance = toTarget.sqrMagnitude();
    // Returning the target exactly lets callers detect arrival, and the zero test prevents 0 / 0
    // below.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    float distance = std::sqrt(sqrDistance);
    return current + toTarget / distance * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    float currentLength = current.magnitude();
    float targetLength = target.magnitude();
    // Without two usable directions only the magnitude limit applies, and it bounds the whole
    // step.
    if (currentLength <= kEpsilon || targetLength <= kEpsilon) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    Vector3 currentUnit = current / currentLength;
    Vector3 targetUnit = target / targetLength;
    float dot = Dot(currentUnit, targetUnit);
    if (dot > 1.0f - kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);

    float length = MoveLength(currentLength, targetLength, maxMagnitudeDelta);
    if (dot < -1.0f + kEpsilon) {
        return RotateAboutAxis(currentUnit, AnyPerpendicular(currentUnit), maxRadiansDelta) * length;
    }
    float angle = std::acos(dot);
    Vector3 axis = Cross(currentUnit, targetUnit).normalized();
    // Capping by the remaining angle stops the turn at the target direction. Forward towards right
    // with a limit of 0.5 radians gives about (0.479, 0, 0.878).
    return RotateAboutAxis(currentUnit, axis, Mathf::Min(maxRadiansDelta, angle)) * length;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The lower bound keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    Vector3 originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    float sqrLength = change.sqrMagnitude();
    if (sqrLength > maxChange * maxChange) change = change / std::sqrt(sqrLength) * maxChange;
    target = current - change;

    // With current 0, target 10, no velocity, smoothTime 1 and deltaTime 0.1 along one axis, omega
    // is 2 and exp about 0.819. Then change is -10 and temp -2, so the velocity becomes about 3.28
    // and the output 10 - 12 * 0.819, about 0.17.
    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector3 output = target + (change + temp) * exp;

    // Never pass the real target.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        // Output lies beyond the target along the direction of travel, so it lands there and drops
        // its velocity to start the next step at rest.
        output = originalTo;
        currentVelocity = zero;
    }
    return output;
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
    float sqrLength = Dot(onNormal, onNormal);
    if (sqrLength < Mathf::Epsilon) return zero;
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) scales it by 6 / 4 to (3, 0, 0).
    return onNormal * (Dot(vector, onNormal) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    float sqrLength = Dot(planeNormal, planeNormal);
    // A near-zero normal defines no plane, so nothing is removed.
    if (sqrLength < Mathf::Epsilon) return vector;
    return vector - planeNormal * (Dot(vector, planeNormal) / sqrLength);
}

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    float factor = -2.0f * Dot(inNormal, inDirection);
    return factor * inNormal + inDirection;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sqrLength = v.sqrMagnitude();
    if (sqrLength > maxLength * maxLength) return v / std::sqrt(sqrLength) * maxLength;
    return v;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    // The normal must be settled first, because the tangent is projected against it and
    // AnyPerpendicular requires unit length.
    normal = normal.magnitude() > kEpsilon ? normal.normalized() : right;
    tangent = ProjectOnPlane(tangent, normal);
    // A tangent parallel to the normal, or zero, projects to almost nothing and is replaced.
    // Normal (0, 2, 0) with tangent (3, 4, 0) ends as (0, 1, 0) and (1, 0, 0).
    tangent = tangent.magnitude() > kEpsilon ? tangent.normalized() : AnyPerpendicular(normal);
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) { return out << v.ToString(5); }

}  // namespace platform
