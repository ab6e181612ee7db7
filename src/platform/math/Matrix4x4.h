#pragma once
// A 4x4 float matrix: transforms (TRS) and the renderer's clip matrices, stored column-major for GL.
#include <iosfwd>
#include <string>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {

// Clip-space conventions (what the renderer relies on):
// - World and view space are left-handed, +X right, +Y up, +Z forward. A camera looks along its own +Z;
//   its view matrix (world to view) is TRS(position, rotation, Vector3::one).inverse(), with no flip of Z.
// - Perspective and Ortho map view space to OpenGL clip space: x and y to [-1, 1] after the divide with
//   +Y up, the near plane to z_ndc = -1 and the far plane to z_ndc = +1, and clip w = +z_view (so a
//   point in front of the camera has w > 0). NDC is left-handed, as OpenGL's is, so no axis is mirrored.
// - Matrices multiply column vectors: (A * B) applies B first. Use data() with transpose = GL_FALSE.
struct Matrix4x4 {
    // m[col * 4 + row]. The default is the identity.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                        const Vector4& column3)
        : m{column0.x, column0.y, column0.z, column0.w, column1.x, column1.y, column1.z, column1.w,
            column2.x, column2.y, column2.z, column2.w, column3.x, column3.y, column3.z, column3.w} {}

    // Element at row, col (both 0..3).
    float& operator()(int row, int col);
    float operator()(int row, int col) const;
    // Element by column-major index 0..15.
    float& operator[](int index);
    float operator[](int index) const;
    // The 16 floats, column-major, for glUniformMatrix4fv(..., GL_FALSE, data()).
    const float* data() const { return m; }
    float* data() { return m; }

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    // The translation part (column 3).
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    // The inverse, or the zero matrix when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    // The rotation of a TRS matrix (shear is ignored). With a negative determinant the x axis is taken
    // as mirrored, matching lossyScale.
    Quaternion rotation() const;
    // Lengths of the three axis columns; x is negative when the determinant is.
    Vector3 lossyScale() const;

    // Full 4x4 transform with the perspective divide.
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform: rotation, scale and translation, no divide.
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Rotation and scale only.
    Vector3 MultiplyVector(const Vector3& vector) const;

    // "m00\tm01\tm02\tm03\n" ... row by row with `decimals` places.
    std::string ToString(int decimals = 5) const;

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    // Translation * Rotation * Scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& vector);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& vector);
    // Vertical field of view in degrees; see the conventions above.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    // left/right/bottom/top bound the view volume in view units; see the conventions above.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Off-centre perspective: left/right/bottom/top are measured on the near plane.
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Object-to-world matrix at from whose +Z points at to (a camera's pose); invert it for a view matrix.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
    static Matrix4x4 Inverse(const Matrix4x4& matrix) { return matrix.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& matrix) { return matrix.transpose(); }

    friend Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
    friend Vector4 operator*(const Matrix4x4& lhs, const Vector4& vector);
    // Approximate, column by column (as Vector4 ==).
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4::zero, Vector4::zero, Vector4::zero, Vector4::zero};

std::ostream& operator<<(std::ostream& out, const Matrix4x4& matrix);

}  // namespace platform
