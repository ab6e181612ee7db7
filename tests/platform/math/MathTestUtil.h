#pragma once
// Near-equality assertions for the math tests, with readable failure messages.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"

namespace platform::testing {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.ToString(6) << " is not within " << tolerance << " of "
                                         << expected.ToString(6);
}

inline ::testing::AssertionResult Near(const Vector2& actual, const Vector2& expected, float tolerance) {
    return Near(Vector3(actual), Vector3(expected), tolerance);
}

// Angle in degrees between two rotations, accurate for small angles too (Quaternion::Angle reads
// anything under about 0.16 degrees as 0).
inline double RotationAngle(const Quaternion& a, const Quaternion& b) {
    // The relative rotation conj(a) * b, in double.
    double ax = -a.x, ay = -a.y, az = -a.z, aw = a.w;
    double rx = aw * b.x + ax * b.w + ay * b.z - az * b.y;
    double ry = aw * b.y + ay * b.w + az * b.x - ax * b.z;
    double rz = aw * b.z + az * b.w + ax * b.y - ay * b.x;
    double rw = aw * b.w - ax * b.x - ay * b.y - az * b.z;
    return 2.0 * std::atan2(std::sqrt(rx * rx + ry * ry + rz * rz), std::fabs(rw)) * 180.0 / 3.14159265358979;
}

// Same rotation (q and -q count as the same) within `degrees`.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float degrees = 0.01f) {
    double angle = RotationAngle(actual, expected);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString(6) << " is " << angle << " degrees away from "
                                         << expected.ToString(6);
}

inline ::testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > tolerance) {
            return ::testing::AssertionFailure() << "element " << i << " differs:\n"
                                                 << actual.ToString(6) << "vs\n"
                                                 << expected.ToString(6);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace platform::testing
