#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Matrix4x4.h"

namespace platform {
namespace {

using testing::Near;
using testing::SameRotation;

struct TrsCase {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
    float tolerance;  // float precision, for the largest element of the inverse
};

const std::vector<TrsCase> kTrsCases = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1e-6f},
    {{1, 2, 3}, {-90, 0, 0}, {2, 2, 2}, 1e-5f},
    {{-5, 0.2f, 7}, {30, 45, 60}, {0.5f, 1, 3}, 1e-5f},
    // The inverse holds translations near 1e4, so float rounding leaves about 1e-3 in the product.
    {{100, -50, 0.01f}, {10, 200, -30}, {0.01f, 0.02f, 0.03f}, 2e-3f},
    {{0, 0, 0}, {0, 90, 0}, {-1, 1, 1}, 1e-6f},  // mirrored
};

TEST(Matrix4x4, TrsTimesInverseIsIdentity) {
    for (const TrsCase& c : kTrsCases) {
        Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        EXPECT_TRUE(Near(m * m.inverse(), Matrix4x4::identity, c.tolerance)) << c.euler.ToString();
        EXPECT_TRUE(Near(m.inverse() * m, Matrix4x4::identity, c.tolerance)) << c.euler.ToString();
        EXPECT_TRUE(Near(Matrix4x4::Inverse(m).inverse(), m, c.tolerance)) << c.euler.ToString();
    }
}

TEST(Matrix4x4, TrsScalesThenRotatesThenMoves) {
    for (const TrsCase& c : kTrsCases) {
        Quaternion q = Quaternion::Euler(c.euler);
        Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
        Vector3 p(0.3f, -2, 5);
        Vector3 expected = c.position + q * Vector3::Scale(c.scale, p);
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(c.scale, p), 1e-4f));
        EXPECT_TRUE(Near(m.GetPosition(), c.position, 0));
        // The same as composing the three simple matrices.
        Matrix4x4 composed = Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(c.scale);
        EXPECT_TRUE(Near(composed, m, 1e-5f));
    }
}

TEST(Matrix4x4, RotationAndLossyScaleRoundTrip) {
    for (const TrsCase& c : kTrsCases) {
        Quaternion q = Quaternion::Euler(c.euler);
        Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
        Vector3 scale = m.lossyScale();
        Quaternion rotation = m.rotation();
        // Rebuilding from what was read gives the same matrix, mirrored or not.
        EXPECT_TRUE(Near(Matrix4x4::TRS(c.position, rotation, scale), m, 1e-5f)) << c.euler.ToString();
        if (c.scale.x > 0) {
            EXPECT_TRUE(Near(scale, c.scale, 1e-5f));
            EXPECT_TRUE(SameRotation(rotation, q, 0.01f));
        }
    }
    // A collapsed axis still leaves the rotation readable.
    Quaternion q = Quaternion::Euler(20, 30, 40);
    Matrix4x4 flat = Matrix4x4::TRS(Vector3::zero, q, Vector3(1, 0, 1));
    EXPECT_TRUE(SameRotation(flat.rotation(), q, 0.01f));
    EXPECT_TRUE(Near(flat.lossyScale(), Vector3(1, 0, 1), 1e-6f));
}

TEST(Matrix4x4, LayoutIsColumnMajor) {
    Matrix4x4 m = Matrix4x4::Translate(Vector3(7, 8, 9));
    // GL takes the translation in elements 12, 13, 14.
    EXPECT_EQ(m.data()[12], 7.0f);
    EXPECT_EQ(m.data()[13], 8.0f);
    EXPECT_EQ(m.data()[14], 9.0f);
    EXPECT_EQ(m(0, 3), 7.0f);
    EXPECT_EQ(m[12], 7.0f);
    EXPECT_TRUE(m.GetColumn(3).Equals(Vector4(7, 8, 9, 1)));
    EXPECT_TRUE(m.GetRow(0).Equals(Vector4(1, 0, 0, 7)));
    m.SetColumn(1, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m(2, 1), 3.0f);
    EXPECT_EQ(m.data()[6], 3.0f);
    m.SetRow(3, Vector4(0, 0, 0, 1));
    EXPECT_EQ(m(3, 1), 0.0f);
    EXPECT_TRUE(Matrix4x4().isIdentity());
    EXPECT_FALSE(m.isIdentity());
    EXPECT_TRUE(Near(m.transpose().transpose(), m, 0));
    EXPECT_EQ(m.transpose()(3, 0), 7.0f);
}

TEST(Matrix4x4, ProductsAndDeterminant) {
    Matrix4x4 a = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3));
    Matrix4x4 b = Matrix4x4::TRS(Vector3(-4, 0, 1), Quaternion::Euler(-50, 5, 90), Vector3(0.5f, 0.5f, 2));
    Vector3 p(1, -1, 2);
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
    Vector4 h = (a * b) * Vector4(p, 1);
    EXPECT_TRUE(Near(static_cast<Vector3>(h), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)), 1e-4f));
    EXPECT_FLOAT_EQ(h.w, 1.0f);
    EXPECT_NEAR(a.determinant(), 6.0f, 1e-4f);
    EXPECT_NEAR((a * b).determinant(), 6.0f * 0.5f, 1e-4f);
    EXPECT_NEAR(Matrix4x4::Scale(Vector3(-1, 1, 1)).determinant(), -1.0f, 0);
    // Singular: the inverse is the zero matrix, not NaNs.
    Matrix4x4 singular = Matrix4x4::Scale(Vector3(1, 0, 1));
    EXPECT_TRUE(Near(singular.inverse(), Matrix4x4::zero, 0));
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumToClipSpace) {
    const float fov = 60, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 1000;
    Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    float halfHeight = std::tan(30 * Mathf::Deg2Rad);
    struct Case {
        Vector3 view;
        Vector3 ndc;
    };
    const std::vector<Case> cases = {
        {{0, 0, zNear}, {0, 0, -1}},
        {{0, 0, zFar}, {0, 0, 1}},
        // Corners of the near plane and a point on the top edge far away.
        {{zNear * halfHeight * aspect, zNear * halfHeight, zNear}, {1, 1, -1}},
        {{-zNear * halfHeight * aspect, -zNear * halfHeight, zNear}, {-1, -1, -1}},
        {{0, 50 * halfHeight, 50}, {0, 1, 0.988597f}},
        // Right stays right and up stays up on screen.
        {{1, 0, 10}, {1 / (10 * halfHeight * aspect), 0, 0.940582f}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(p.MultiplyPoint(c.view), c.ndc, 1e-4f)) << c.view.ToString();
        // In front of the camera w is positive.
        EXPECT_GT((p * Vector4(c.view, 1)).w, 0.0f);
    }
    // Behind the camera w is negative, so clipping rejects it.
    EXPECT_LT((p * Vector4(0, 0, -5, 1)).w, 0.0f);

    // A view matrix from a camera pose: a point straight ahead of the camera lands in the middle.
    Matrix4x4 cameraPose = Matrix4x4::TRS(Vector3(0, 2, -10), Quaternion::Euler(0, 90, 0), Vector3::one);
    Matrix4x4 view = cameraPose.inverse();
    Vector3 ahead = Vector3(0, 2, -10) + Vector3::right * 5;
    Vector3 ndc = (p * view).MultiplyPoint(ahead);
    EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ndc.y, 0.0f, 1e-5f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

TEST(Matrix4x4, OrthoAndFrustum) {
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 100);
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -3, 0.1f)), Vector3(-1, -1, -1), 1e-5f));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 3, 100)), Vector3(1, 1, 1), 1e-5f));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(2, 0, 50.05f)), Vector3(0.5f, 0, 0), 1e-5f));
    Matrix4x4 off = Matrix4x4::Frustum(-1, 3, -2, 1, 1, 10);
    EXPECT_TRUE(Near(off.MultiplyPoint(Vector3(3, 1, 1)), Vector3(1, 1, -1), 1e-5f));
    EXPECT_TRUE(Near(off.MultiplyPoint(Vector3(-10, -20, 10)), Vector3(-1, -1, 1), 1e-5f));
    // A centred frustum is the perspective matrix.
    float top = 0.5f * std::tan(35 * Mathf::Deg2Rad);
    EXPECT_TRUE(Near(Matrix4x4::Frustum(-top * 2, top * 2, -top, top, 0.5f, 50), Matrix4x4::Perspective(70, 2, 0.5f, 50), 1e-5f));
}

TEST(Matrix4x4, LookAtPointsZAtTheTarget) {
    Matrix4x4 m = Matrix4x4::LookAt(Vector3(1, 1, 1), Vector3(1, 1, 5), Vector3::up);
    EXPECT_TRUE(Near(m, Matrix4x4::Translate(Vector3(1, 1, 1)), 1e-6f));
    Matrix4x4 side = Matrix4x4::LookAt(Vector3::zero, Vector3(3, 0, 0), Vector3::up);
    EXPECT_TRUE(Near(side.MultiplyVector(Vector3::forward), Vector3::right, 1e-6f));
    EXPECT_TRUE(Near(side.MultiplyVector(Vector3::up), Vector3::up, 1e-6f));
}

}  // namespace
}  // namespace platform
