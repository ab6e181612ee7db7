#pragma once
// Internal 3x3 rotation matrices shared by Quaternion and Matrix4x4 (not part of the public API).
#include "platform/math/Quaternion.h"

namespace platform::detail {

// Row-major: m[row][col]; columns are the images of the x, y and z axes.
struct Matrix3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// The rotation matrix of q, normalised first (the zero quaternion gives the identity).
Matrix3 RotationFromQuaternion(const Quaternion& q);
// The unit quaternion of an orthonormal rotation matrix.
Quaternion QuaternionFromRotation(const Matrix3& r);

}  // namespace platform::detail
