/*
 * Implements a 4x4 float matrix stored column by column and applied to column vectors, so
 * translation sits in the last column and the right-hand factor of a product acts first. TRS is
 * the common builder: Translate, Rotate, Scale, LookAt and SetTRS all go through it, while
 * Perspective goes through Frustum. In the other direction, lossyScale and rotation read the parts
 * back from the first three columns and must treat mirroring alike. Determinants and the inverse
 * are computed in double and narrowed to float at the end.
 */
#include "platform/math/Matrix4x4.h"

#include <cassert>
#include <cmath>
#include <ostream>

#include "platform/math/MathFormat.h"
#include "platform/math/RotationMatrix.h"

namespace platform {

// Column-major: element (1, 2) is m[9]. The assert vanishes when NDEBUG is defined; the masks then
// keep the access inside the array by wrapping, so row 4 reads row 0.
float& Matrix4x4::operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4 && "Matrix4x4 index out of range");
    return m[(col & 3) * 4 + (row & 3)];
}

// Casting away const only shares the index logic: the element is read and returned by value, never
// written.
float Matrix4x4::operator()(int row, int col) const { return const_cast<Matrix4x4&>(*this)(row, col); }

// Runs down the columns in storage order, so index 1 is row 1 of column 0.
float& Matrix4x4::operator[](int index) {
    assert(index >= 0 && index < 16 && "Matrix4x4 index out of range");
    return m[index & 15];
}

float Matrix4x4::operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

Vector4 Matrix4x4::GetColumn(int index) const {
    const Matrix4x4& a = *this;
    return {a(0, index), a(1, index), a(2, index), a(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
    const Matrix4x4& a = *this;
    return {a(index, 0), a(index, 1), a(index, 2), a(index, 3)};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    for (int row = 0; row < 4; ++row) (*this)(row, index) = column[row];
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    for (int col = 0; col < 4; ++col) (*this)(index, col) = row[col];
}

void Matrix4x4::SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    *this = TRS(position, rotation, scale);
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactors in double: TRS chains with small scales lose too much in float.
    double a[16];
    // The flat copy keeps the column-major order. The formulas below hold for either order,
    // because the inverse of a transpose is the transpose of the inverse.
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    double inv[16];
    // inv collects the adjugate, the signed 3x3 minors already transposed, so dividing by the
    // determinant is all that remains. Each entry has its own sign pattern; changing one term
    // breaks the inverse without any error showing.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Expands along the first stored column, reusing four of the cofactors just computed.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A matrix that cannot be inverted yields the zero matrix, which callers have to check for.
    // The test is for exactly zero, not for small: a uniform scale of 0.001 has a determinant near
    // 1e-9 and is still inverted.
    if (det == 0.0 || !std::isfinite(det)) return zero;
    Matrix4x4 result;
    for (int i = 0; i < 16; ++i) result.m[i] = static_cast<float>(inv[i] / det);
    return result;
}

Matrix4x4 Matrix4x4::transpose() const {
    // Written to a separate matrix, since swapping in place this way would overwrite elements
    // before they are read.
    Matrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) result(row, col) = (*this)(col, row);
    }
    return result;
}

float Matrix4x4::determinant() const {
    const Matrix4x4& a = *this;
    double det = 0.0;
    // Expansion along the first row with 3x3 minors.
    for (int col = 0; col < 4; ++col) {
        // The three columns left when col is struck out; for col 1 they are 0, 2 and 3.
        int c[3];
        for (int i = 0, k = 0; i < 4; ++i) {
            if (i != col) c[k++] = i;
        }
        double minor = static_cast<double>(a(1, c[0])) * (static_cast<double>(a(2, c[1])) * a(3, c[2]) -
                                                          static_cast<double>(a(2, c[2])) * a(3, c[1])) -
                       static_cast<double>(a(1, c[1])) * (static_cast<double>(a(2, c[0])) * a(3, c[2]) -
                                                          static_cast<double>(a(2, c[2])) * a(3, c[0])) +
                       static_cast<double>(a(1, c[2])) * (static_cast<double>(a(2, c[0])) * a(3, c[1]) -
                                                          static_cast<double>(a(2, c[1])) * a(3, c[0]));
        // Signs alternate along the row: plus, minus, plus, minus.
        det += ((col % 2 == 0) ? 1.0 : -1.0) * a(0, col) * minor;
    }
    return static_cast<float>(det);
}

// An exact comparison without tolerance, so a product that should cancel out can fail it through
// rounding.
bool Matrix4x4::isIdentity() const {
    for (int i = 0; i < 16; ++i) {
        if (m[i] != identity.m[i]) return false;
    }
    return true;
}

namespace {

// Determinant of the upper-left 3x3 part, which leaves out translation. A negative sign means the
// axes are mirrored; both callers use only that sign.
double Determinant3(const Matrix4x4& a) {
    auto e = [&](int r, int c) { return static_cast<double>(a(r, c)); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

// The length of each of the first three columns is the scale along that axis. The matrix does not
// tell which axis was mirrored, so a negative determinant is always charged to x: a scale of (1,
// -1, 1) reads back as (-1, 1, 1), and two negative axes read back as positive.
Vector3 Matrix4x4::lossyScale() const {
    Vector3 scale{static_cast<Vector3>(GetColumn(0)).magnitude(), static_cast<Vector3>(GetColumn(1)).magnitude(),
                  static_cast<Vector3>(GetColumn(2)).magnitude()};
    if (Determinant3(*this) < 0.0) scale.x = -scale.x;
    return scale;
}

// Reads a rotation from the first three columns by turning them into perpendicular unit axes.
// Scale and shear are removed on the way.
Quaternion Matrix4x4::rotation() const {
    constexpr float kTiny = 1e-8f;
    Vector3 x = static_cast<Vector3>(GetColumn(0));
    Vector3 y = static_cast<Vector3>(GetColumn(1));
    Vector3 z = static_cast<Vector3>(GetColumn(2));
    // A mirrored set of axes is no rotation. Flipping x matches lossyScale, which puts the minus
    // sign on x, so the two results belong together.
    if (Determinant3(*this) < 0.0) x = -x;
    float xLength = x.magnitude(), yLength = y.magnitude(), zLength = z.magnitude();
    // Rebuild a collapsed axis from the other two; with two or more collapsed there is no rotation to read.
    int collapsed = (xLength < kTiny) + (yLength < kTiny) + (zLength < kTiny);
    if (collapsed > 1) return Quaternion::identity;
    // The cross products follow the cyclic order x, y, z; swapping the operands would mirror the
    // axes again. A collapsed z needs no branch, as it is recomputed below.
    if (xLength < kTiny) x = Vector3::Cross(y, z);
    else if (yLength < kTiny) y = Vector3::Cross(z, x);
    // Gram-Schmidt from x and y; z follows from them, which also drops any shear.
    x = x.normalized();
    // Subtracts the part of y that lies along x: with x = (1, 0, 0), a y of (1, 1, 0) becomes (0,
    // 1, 0). x must already have unit length here.
    y = (y - x * Vector3::Dot(y, x)).normalized();
    // If y ran along x, nothing is left of it, and the original z supplies the direction. This has
    // to come before z is overwritten.
    if (y.sqrMagnitude() == 0.0f) y = Vector3::Cross(z, x).normalized();
    z = Vector3::Cross(x, y);
    detail::Matrix3 r;
    const Vector3 columns[3] = {x, y, z};
    // The axes are the columns of the rotation, so the vector index is the column and the
    // component is the row.
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) r.m[row][col] = columns[col][row];
    }
    return detail::QuaternionFromRotation(r);
}

// Treats p as having w = 1 and divides by the resulting w, which projection matrices need. That w
// must not be zero.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Matrix4x4& a = *this;
    Vector3 result{a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
                   a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
                   a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    return result * (1.0f / w);
}

// Skips the last row and the divide, so it agrees with MultiplyPoint only when the bottom row is
// 0, 0, 0, 1.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out the translation column, so it suits directions and offsets rather than positions.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

// Tabs separate the columns and each row ends in a newline, the last one included.
std::string Matrix4x4::ToString(int decimals) const {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            text += detail::FormatFixed((*this)(row, col), decimals);
            text += col < 3 ? "\t" : "\n";
        }
    }
    return text;
}

// Scaling whole columns of the rotation means a point is scaled first, then rotated, then moved.
// The bottom row is not written here, so the result depends on a default-constructed matrix having
// 0, 0, 0, 1 there.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    detail::Matrix3 r = detail::RotationFromQuaternion(rotation);
    Matrix4x4 result;
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) result(row, col) = static_cast<float>(r.m[row][col] * s[col]);
    }
    result(0, 3) = position.x;
    result(1, 3) = position.y;
    result(2, 3) = position.z;
    return result;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& vector) { return TRS(vector, Quaternion::identity, Vector3::one); }

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) { return TRS(Vector3::zero, rotation, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(const Vector3& vector) { return TRS(Vector3::zero, Quaternion::identity, vector); }

// fov is the full vertical angle in degrees, hence the half. With fov 90, zNear 1 and aspect 2,
// top is 1 and right is 2.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    float top = zNear * std::tan(fov * Mathf::Deg2Rad * 0.5f);
    float right = top * aspect;
    return Frustum(-right, right, -top, top, zNear, zFar);
}

// Maps the view volume to -1..1 on each axis after the divide by w. The 1 in the last row copies z
// into w, so the view looks along positive z. With zNear 1 and zFar 3 the depth row is 2z - 3: z =
// 1 gives -1, and z = 3 gives 3 / 3 = 1. Opposite planes must differ, or the divisions break down.
Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 result = zero;
    result(0, 0) = 2.0f * zNear / (right - left);
    result(0, 2) = -(right + left) / (right - left);
    result(1, 1) = 2.0f * zNear / (top - bottom);
    result(1, 2) = -(top + bottom) / (top - bottom);
    result(2, 2) = (zFar + zNear) / (zFar - zNear);
    result(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    result(3, 2) = 1.0f;
    return result;
}

// Maps a box to -1..1 by scale and offset alone: left 0 and right 10 give 0.2x - 1. Unlike Frustum
// it starts from the default matrix, whose last row has to keep w at 1.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 result;
    result(0, 0) = 2.0f / (right - left);
    result(0, 3) = -(right + left) / (right - left);
    result(1, 1) = 2.0f / (top - bottom);
    result(1, 3) = -(top + bottom) / (top - bottom);
    result(2, 2) = 2.0f / (zFar - zNear);
    result(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return result;
}

// Gives the placement of an object standing at from and turned towards to, that is local to world.
// A view transform would be the inverse of this.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

// (lhs * rhs) applied to a vector applies rhs first, so the order of factors matters. The sum goes
// to a new matrix, which keeps a = a * b correct.
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) {
    Matrix4x4 result = Matrix4x4::zero;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += lhs(row, k) * rhs(k, col);
            result(row, col) = sum;
        }
    }
    return result;
}

// Uses all four components and does not divide by w; w = 1 includes the translation and w = 0
// drops it.
Vector4 operator*(const Matrix4x4& lhs, const Vector4& v) {
    return {lhs(0, 0) * v.x + lhs(0, 1) * v.y + lhs(0, 2) * v.z + lhs(0, 3) * v.w,
            lhs(1, 0) * v.x + lhs(1, 1) * v.y + lhs(1, 2) * v.z + lhs(1, 3) * v.w,
            lhs(2, 0) * v.x + lhs(2, 1) * v.y + lhs(2, 2) * v.z + lhs(2, 3) * v.w,
            lhs(3, 0) * v.x + lhs(3, 1) * v.y + lhs(3, 2) * v.z + lhs(3, 3) * v.w};
}

// Equality is decided by Vector4's operator== on each column, so any change to that comparison
// also changes this one.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int col = 0; col < 4; ++col) {
        if (!(a.GetColumn(col) == b.GetColumn(col))) return false;
    }
    return true;
}

// The leading newline puts the first row on its own line, so the columns line up under each other
// after a log prefix.
std::ostream& operator<<(std::ostream& out, const Matrix4x4& matrix) { return out << "\n" << matrix.ToString(5); }

}  // namespace platform
