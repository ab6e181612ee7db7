/*
 * Converts rotations between quaternions, 3x3 matrices, Euler angles and angle-axis form, and
 * interpolates between them. LookRotation and FromToRotation build a matrix and turn it into a
 * quaternion with QuaternionFromRotation, while eulerAngles goes the other way through
 * RotationFromQuaternion. Matrices are indexed m[row][col] and multiply column vectors, and both
 * directions must keep the same sign convention. Much of the trigonometry runs in double and is
 * narrowed to float at the end. Degenerate input such as a zero axis or direction yields the
 * identity instead of a division by zero.
 */
#include "platform/math/Quaternion.h"

#include <cassert>
#include <cmath>
#include <ostream>

#include "platform/math/MathFormat.h"
#include "platform/math/RotationMatrix.h"

namespace platform {

namespace detail {

// Normalises first because the 1 - 2 * (...) terms below describe a rotation only for a unit
// quaternion. A near-zero, infinite or NaN length returns the matrix as default-constructed.
Matrix3 RotationFromQuaternion(const Quaternion& q) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double length = std::sqrt(x * x + y * y + z * z + w * w);
    Matrix3 r;
    if (length < 1e-30 || !std::isfinite(length)) return r;
    x /= length;
    y /= length;
    z /= length;
    w /= length;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

Quaternion QuaternionFromRotation(const Matrix3& r) {
    const auto& m = r.m;
    double q[4];  // x, y, z, w
    double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        // root is 2w, so 0.5 / root is 1 / (4w), and differences such as m[0][2] - m[2][0] equal
        // 4yw. For 90 degrees about Y the trace is 1, root is 1.4142, w is 0.7071 and y is 2 *
        // 0.35355 = 0.7071.
        double root = std::sqrt(trace + 1.0);
        q[3] = 0.5 * root;
        root = 0.5 / root;
        q[0] = (m[2][1] - m[1][2]) * root;
        q[1] = (m[0][2] - m[2][0]) * root;
        q[2] = (m[1][0] - m[0][1]) * root;
    } else {
        // Start from the largest diagonal element to keep the square root well away from zero.
        constexpr int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m[1][1] > m[0][0]) i = 1;
        if (m[2][2] > m[i][i]) i = 2;
        // i, j, k stay in cyclic order, which gives m[k][j] - m[j][k] the right sign for w. A half
        // turn about Y has diagonal -1, 1, -1, so i = 1, j = 2, k = 0, root = 2 and the result is
        // (0, 1, 0, 0).
        int j = kNext[i];
        int k = kNext[j];
        double root = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
        q[i] = 0.5 * root;
        root = 0.5 / root;
        q[3] = (m[k][j] - m[j][k]) * root;
        q[j] = (m[j][i] + m[i][j]) * root;
        q[k] = (m[k][i] + m[i][k]) * root;
    }
    // Takes out rounding error left in the matrix. A NaN matrix fails the trace test, passes
    // through the other branch and ends here as the identity.
    double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length < 1e-30 || !std::isfinite(length)) return Quaternion::identity;
    return {static_cast<float>(q[0] / length), static_cast<float>(q[1] / length), static_cast<float>(q[2] / length),
            static_cast<float>(q[3] / length)};
}

}  // namespace detail

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;

// Radians to degrees in [0, 360).
float WrapDegrees(double radians) {
    // One correction of 360 is enough because the callers pass atan2 results or a quarter turn,
    // within -180 to 180 degrees; -90 becomes 270.
    double degrees = radians * kRadToDeg;
    if (degrees < 0.0) degrees += 360.0;
    if (degrees >= 360.0) degrees -= 360.0;
    float result = static_cast<float>(degrees);
    // Rounding noise just below zero lands on 360.0f; -0 would print as "-0.00".
    if (result >= 360.0f || result == 0.0f) result = 0.0f;
    return result;
}

// The rotation matrix turning the unit vector from into the unit vector to (Moeller and Hughes); for
// (nearly) opposite vectors it turns about an axis perpendicular to from, chosen from its smallest component.
detail::Matrix3 FromToMatrix(const Vector3& fromF, const Vector3& toF) {
    // Both inputs must already be unit length, since e is used as the cosine of the angle between
    // them and v, their cross product, as the axis scaled by its sine.
    const double from[3] = {fromF.x, fromF.y, fromF.z};
    const double to[3] = {toF.x, toF.y, toF.z};
    const double v[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                         from[0] * to[1] - from[1] * to[0]};
    double e = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
    detail::Matrix3 r;
    auto& m = r.m;
    // The general formula divides by 1 + e, which vanishes for opposite vectors, and v gives no
    // usable axis there, so this case is built from two reflections.
    if (std::fabs(e) > 1.0 - 1e-6) {
        double axis[3] = {std::fabs(from[0]), std::fabs(from[1]), std::fabs(from[2])};
        int smallest;
        if (axis[0] < axis[1]) smallest = axis[0] < axis[2] ? 0 : 2;
        else smallest = axis[1] < axis[2] ? 1 : 2;
        double x[3] = {0, 0, 0};
        // The basis vector on the smallest component is far from both from and to: that component
        // is at most about 0.577, so uu is at least about 0.84 and the divisions below hold.
        x[smallest] = 1.0;
        double u[3], w[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = x[i] - from[i];
            w[i] = x[i] - to[i];
        }
        double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
        double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        double uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
        double c1 = 2.0 / uu;
        double c2 = 2.0 / ww;
        double c3 = c1 * c2 * uw;
        for (int i = 0; i < 3; ++i) {
            // The product of two reflections, the first taking from to x and the second taking x
            // to to. For +Z to -Z, x is +Y, u = (0, 1, -1), w = (0, 1, 1), c1 = c2 = 1 and c3 = 0,
            // giving the diagonal 1, -1, -1: a half turn about X.
            for (int j = 0; j < 3; ++j) m[i][j] = -c1 * u[i] * u[j] - c2 * w[i] * w[j] + c3 * w[i] * u[j];
            m[i][i] += 1.0;
        }
        return r;
    }
    // Rodrigues' formula without trigonometry, as (1 - cos) / sin² reduces to 1 / (1 + e). For +Z
    // to +X, v = (0, 1, 0), e = 0 and h = 1, so the third column becomes (1, 0, 0).
    double h = 1.0 / (1.0 + e);
    m[0][0] = e + h * v[0] * v[0];
    m[0][1] = h * v[0] * v[1] - v[2];
    m[0][2] = h * v[0] * v[2] + v[1];
    m[1][0] = h * v[0] * v[1] + v[2];
    m[1][1] = e + h * v[1] * v[1];
    m[1][2] = h * v[1] * v[2] - v[0];
    m[2][0] = h * v[0] * v[2] - v[1];
    m[2][1] = h * v[1] * v[2] + v[0];
    m[2][2] = e + h * v[2] * v[2];
    return r;
}

}  // namespace

float& Quaternion::operator[](int index) {
    // With NDEBUG defined the assert disappears, and an index out of range then falls to the
    // default case and refers to x.
    assert(index >= 0 && index < 4 && "Quaternion index out of range");
    switch (index) {
        case 1: return y;
        case 2: return z;
        case 3: return w;
        default: return x;
    }
}

// Reuses the switch above; the cast is harmless because the element is only read and returned by
// value.
float Quaternion::operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

// Applies the same matrix as RotationFromQuaternion but without normalising, so rotation must be
// unit length or the result is distorted.
Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
    float x = rotation.x * 2.0f;
    float y = rotation.y * 2.0f;
    float z = rotation.z * 2.0f;
    float xx = rotation.x * x;
    float yy = rotation.y * y;
    float zz = rotation.z * z;
    float xy = rotation.x * y;
    float xz = rotation.x * z;
    float yz = rotation.y * z;
    float wx = rotation.w * x;
    float wy = rotation.w * y;
    float wz = rotation.w * z;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

// The root makes cosX non-negative, which confines pitch to -90 to 90 degrees before wrapping.
// Euler(100, 0, 0) therefore comes back as about (80, 180, 180), the same rotation.
Vector3 Quaternion::eulerAngles() const {
    detail::Matrix3 r = detail::RotationFromQuaternion(*this);
    const auto& m = r.m;
    // With R = Ry * Rx * Rz: m[1][2] = -sin(x); m[1][0], m[1][1] = cos(x) * (sin(z), cos(z));
    // m[0][2], m[2][2] = cos(x) * (sin(y), cos(y)).
    double sinX = -m[1][2];
    double cosX = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);
    double ex, ey, ez;
    // Within about 0.06 degrees of vertical, the elements holding y and z are too small for a
    // stable atan2.
    if (cosX > 1e-3) {
        ex = std::atan2(sinX, cosX);
        ey = std::atan2(m[0][2], m[2][2]);
        ez = std::atan2(m[1][0], m[1][1]);
    } else if (sinX > 0.0) {
        // Looking straight down: only y - z is defined; give it all to y.
        ex = kPi * 0.5;
        // At pitch 90, m[0][1] and m[0][0] are the sine and cosine of y - z, so Euler(90, 30, 10)
        // returns about (90, 20, 0).
        ey = std::atan2(m[0][1], m[0][0]);
        ez = 0.0;
    } else {
        // Looking straight up: only y + z is defined.
        ex = -kPi * 0.5;
        // At pitch -90, m[0][1] is -sin(y + z), hence the negation; Euler(270, 30, 10) returns
        // about (270, 40, 0).
        ey = std::atan2(-m[0][1], m[0][0]);
        ez = 0.0;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = normalized();
    // Rounding can leave w slightly beyond 1, where acos would give NaN. A negative w is kept and
    // yields an angle above 180 degrees.
    double w = Mathf::Clamp(q.w, -1.0f, 1.0f);
    double radians = 2.0 * std::acos(w);
    double sinHalf = std::sqrt(1.0 - w * w);
    // The vector part is the axis times sinHalf, so near zero no axis can be recovered. This also
    // catches w near -1, a full turn, which is reported as 0 degrees.
    if (sinHalf < 1e-6) {
        angle = 0.0f;
        axis = Vector3::right;
        return;
    }
    angle = static_cast<float>(radians * kRadToDeg);
    axis = Vector3(static_cast<float>(q.x / sinHalf), static_cast<float>(q.y / sinHalf),
                   static_cast<float>(q.z / sinHalf));
}

Quaternion Quaternion::normalized() const {
    float length = std::sqrt(Dot(*this, *this));
    // Squares that overflow float make the length infinite, which falls back to the identity just
    // as NaN does.
    if (length < Mathf::Epsilon || !std::isfinite(length)) return identity;
    return {x / length, y / length, z / length, w / length};
}

std::string Quaternion::ToString(int decimals) const {
    return "(" + detail::FormatFixed(x, decimals) + ", " + detail::FormatFixed(y, decimals) + ", " +
           detail::FormatFixed(z, decimals) + ", " + detail::FormatFixed(w, decimals) + ")";
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // Converts degrees to radians and halves them in one factor, as a quaternion holds half
    // angles: Euler(0, 90, 0) gives y = w = sin 45 = 0.7071.
    constexpr double kHalfDegToRad = kPi / 360.0;
    double hx = x * kHalfDegToRad, hy = y * kHalfDegToRad, hz = z * kHalfDegToRad;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // (qY * qX) * qZ written out.
    double ax = cy * sx, ay = sy * cx, az = -sy * sx, aw = cy * cx;
    return {static_cast<float>(ax * cz + ay * sz), static_cast<float>(ay * cz - ax * sz),
            static_cast<float>(aw * sz + az * cz), static_cast<float>(aw * cz - az * sz)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    double length = std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                              static_cast<double>(axis.z) * axis.z);
    if (length <= 0.000001) return identity;
    double half = angle * (kPi / 360.0);
    // Dividing by length here normalises the axis: 90 degrees about (0, 2, 0) gives s = 0.35355
    // and y = 0.7071.
    double s = std::sin(half) / length;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
            static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    float forwardLength = forward.magnitude();
    if (forwardLength < Vector3::kEpsilon) return identity;
    Vector3 zAxis = forward / forwardLength;
    // The operand order matters: swapping it negates xAxis and then yAxis, rolling the result by
    // half a turn.
    Vector3 xAxis = Vector3::Cross(upwards, zAxis);
    float xLength = xAxis.magnitude();
    if (xLength < Vector3::kEpsilon) {
        // Up is parallel to forward (or zero): no roll is defined, take the shortest turn.
        return detail::QuaternionFromRotation(FromToMatrix(Vector3::forward, zAxis));
    }
    xAxis /= xLength;
    // Already unit length, being the cross product of two perpendicular unit vectors; it replaces
    // upwards, which need not be perpendicular to forward.
    Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
    detail::Matrix3 r;
    // Each column is the image of one basis axis, so +Z lands on zAxis.
    const Vector3 columns[3] = {xAxis, yAxis, zAxis};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) r.m[row][col] = columns[col][row];
    }
    return detail::QuaternionFromRotation(r);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    float fromLength = from.magnitude();
    float toLength = to.magnitude();
    if (fromLength < Vector3::kEpsilon || toLength < Vector3::kEpsilon) return identity;
    return detail::QuaternionFromRotation(FromToMatrix(from / fromLength, to / toLength));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Abs makes q and -q count as the same rotation, and Min keeps rounding from pushing acos out
    // of its domain. Both inputs must be unit length.
    float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // Returns exactly zero for nearly equal rotations, which RotateTowards relies on for its
    // equality test.
    if (dot > 1.0f - kEpsilon) return 0.0f;
    return std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float dot = Dot(a, b);
    Quaternion target = b;
    if (dot < 0.0f) {
        // More than 90 degrees apart in 4D: -b is the same rotation on the shorter arc.
        dot = -dot;
        target = {-b.x, -b.y, -b.z, -b.w};
    }
    if (dot > 0.9995f) return LerpUnclamped(a, target, t);  // nearly equal: sin(angle) is too small to divide by
    double angle = std::acos(static_cast<double>(dot));
    double invSin = 1.0 / std::sin(angle);
    // The weights give constant angular speed and keep unit inputs at unit length. For rotations
    // 90 degrees apart, angle is 45 degrees and t = 0.5 makes both weights 0.5412. A t outside [0,
    // 1] extrapolates along the arc.
    double wa = std::sin(angle * (1.0 - t)) * invSin;
    double wb = std::sin(angle * t) * invSin;
    return {static_cast<float>(a.x * wa + target.x * wb), static_cast<float>(a.y * wa + target.y * wb),
            static_cast<float>(a.z * wa + target.z * wb), static_cast<float>(a.w * wa + target.w * wb)};
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flipping b when the dot product is negative takes the shorter arc. The straight blend leaves
    // the unit sphere, so the result is normalised, and its angular speed varies with t.
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    Quaternion q{a.x + t * (sign * b.x - a.x), a.y + t * (sign * b.y - a.y), a.z + t * (sign * b.z - a.z),
                 a.w + t * (sign * b.w - a.w)};
    return q.normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Avoids dividing by zero below and returns to itself.
    if (angle == 0.0f) return to;
    // At 90 degrees apart a step of 30 gives t = 1/3, and Min stops the turn from overshooting. A
    // negative step gives a negative t and turns away from to.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) { return out << q.ToString(6); }

}  // namespace platform
