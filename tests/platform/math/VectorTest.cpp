/*
 * Pins down the arithmetic, formatting and geometric helpers of the three vector types against
 * values worked out by hand. The tests share no state, so they can run in any order. Results that
 * must be exact are compared with Equals or a tolerance of 0, rounded ones with a small tolerance;
 * the vectors' own == is approximate, so it is used only where it is itself under test. Angles are
 * in degrees, except the turn limit of RotateTowards, which is in radians.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {
namespace {

using testing::Near;

TEST(Vector3, ApproximateEqualityAndFormatting) {
    // A difference of 0.000005 still counts as equal and one of 0.00002 does not, so the cut-off
    // of == must lie between the two.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000005f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1.0001f, 2, 3));
    // Equals is exact: it rejects the very pair that == accepted above.
    EXPECT_FALSE(Vector3(1, 2, 3).Equals(Vector3(1, 2, 3.000005f)));
    EXPECT_EQ(Vector3(1, -2.5f, 1.0f / 3.0f).ToString(), "(1.00, -2.50, 0.33)");
    // A value that rounds to zero loses its minus sign. As a float, 0.005f lies just below 0.005,
    // so rounding its exact binary value would print 0.00; the expected 0.01 needs rounding of the
    // short decimal form.
    EXPECT_EQ(Vector3(-0.001f, 0.005f, 12345.678f).ToString(), "(0.00, 0.01, 12345.68)");
    // 0.125 is an exact half in binary, so rounding halves to even would print 0.12.
    EXPECT_EQ(Vector2(0.125f, -7).ToString(), "(0.13, -7.00)");
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");
    // Halves of the printed value round away from zero; carries ripple up.
    EXPECT_EQ(Vector3(-0.005f, 9.995f, -99.999f).ToString(), "(-0.01, 10.00, -100.00)");
    // The argument sets the number of decimals, and 1e-8 has to come out as a plain 0.0, not in
    // exponent notation.
    EXPECT_EQ(Vector3(1e-8f, 2, 3).ToString(1), "(0.0, 2.0, 3.0)");
    Vector3 defaulted;
    // A default-constructed vector is zero; the SmoothDamp test relies on this for its starting
    // velocities.
    EXPECT_TRUE(defaulted.Equals(Vector3::zero));
}

TEST(Vector3, ConversionsWithVector2) {
    // Both directions are written as copy initialisation, so they compile only while the
    // conversions stay implicit. Going up fills z with 0, going down drops it.
    Vector3 fromTwo = Vector2(1, 2);
    EXPECT_TRUE(fromTwo.Equals(Vector3(1, 2, 0)));
    Vector2 fromThree = Vector3(4, 5, 6);
    EXPECT_TRUE(fromThree.Equals(Vector2(4, 5)));
    EXPECT_TRUE(Vector4(Vector3(1, 2, 3), 1).Equals(Vector4(1, 2, 3, 1)));
    EXPECT_TRUE(static_cast<Vector3>(Vector4(1, 2, 3, 4)).Equals(Vector3(1, 2, 3)));
}

TEST(Vector3, LengthsAndNormalisation) {
    // 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
    EXPECT_TRUE(Near(Vector3(0, 0, -5).normalized(), Vector3::back, 0));
    // Too short to normalise gives zero rather than NaN.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().Equals(Vector3::zero));
    Vector3 v(0, 3, 4);
    v.Normalize();
    // Normalize changes the vector in place: the length is 5, so 3 and 4 become 0.6 and 0.8.
    EXPECT_TRUE(Near(v, Vector3(0, 0.6f, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)), 5.0f);
    // Cross follows the left-handed axes: right x up = forward.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward, 0));
    // A second pair in the same cyclic order; swapping the operands of a cross product would flip
    // the sign of the result.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right, 0));
}

// One row of the angle table: two directions, the expected Angle, which has no sign, and the
// expected SignedAngle about the up axis. A turn from forward to right is positive.
struct AngleCase {
    Vector3 from, to;
    float unsignedAngle, signedAboutUp;
};

TEST(Vector3, Angles) {
    // The rows cover both turning senses, a half turn, parallel vectors of different length, which
    // must give 0, and a zero vector, which must give 0 rather than NaN. The last row turns in a
    // plane that contains the up axis, so only the rule for a zero dot product decides its sign.
    const std::vector<AngleCase> cases = {
        {Vector3::forward, Vector3::right, 90, 90},
        {Vector3::forward, Vector3::left, 90, -90},
        {Vector3::forward, Vector3::back, 180, 180},
        {Vector3::forward, Vector3(1, 0, 1), 45, 45},
        {Vector3(0, 0, 3), Vector3(0, 0, 0.5f), 0, 0},
        {Vector3::forward, Vector3::zero, 0, 0},
        {Vector3(1, 1, 0), Vector3(-1, 1, 0), 90, 90},  // cross is +Z, sign of Dot(up, +Z) is + (0 counts as +)
    };
    for (const AngleCase& c : cases) {
        // Both vectors go into the failure message, since the line number is the same for every
        // row.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.unsignedAngle, 1e-3f) << c.from.ToString() << c.to.ToString();
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, Vector3::up), c.signedAboutUp, 1e-3f)
            << c.from.ToString() << c.to.ToString();
    }
    EXPECT_NEAR(Vector2::Angle(Vector2::right, Vector2::up), 90.0f, 1e-3f);
    // In two dimensions there is no axis argument: the turn from right to up is positive and the
    // reverse negative.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-3f);
}

TEST(Vector3, ProjectReflectClamp) {
    // The direction is not of unit length on purpose. Dot is 8 and the squared length 4, so the
    // factor is 2 and the result (0, 4, 0); code that took the direction as normalised would give
    // (0, 16, 0).
    EXPECT_TRUE(Near(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0), 1e-6f));
    // A zero direction would mean dividing by zero. Project gives zero, and ProjectOnPlane below
    // accordingly returns its input unchanged.
    EXPECT_TRUE(Near(Vector3::Project(Vector3(3, 4, 5), Vector3::zero), Vector3::zero, 0));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(3, 0, 5), 1e-6f));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::zero), Vector3(3, 4, 5), 0));
    // Dot is -1, so subtracting twice that along the normal adds (0, 2, 0) and turns (1, -1, 0)
    // into (1, 1, 0).
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0), 1e-6f));
    EXPECT_TRUE(Near(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1), 1e-6f));
    // The length 50 shrinks to 5, a factor of 0.1; the next line checks that a vector already
    // within the limit comes back exactly as it was.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 30, 40), 5), Vector3(0, 3, 4), 1e-5f));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 3, 4), 10), Vector3(0, 3, 4), 0));
    EXPECT_TRUE(Near(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18), 0));
    // Min and Max work per component, so the result need not equal either input.
    EXPECT_TRUE(Near(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3), 0));
    EXPECT_TRUE(Near(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6), 0));
    Vector3 normal(0, 2, 0), tangent(1, 1, 0);
    // Both arguments are changed in place: the normal is scaled to unit length, and the tangent
    // loses its part along the normal, (1, 1, 0) becoming (1, 0, 0).
    Vector3::OrthoNormalize(normal, tangent);
    EXPECT_TRUE(Near(normal, Vector3::up, 1e-6f));
    EXPECT_TRUE(Near(tangent, Vector3::right, 1e-6f));
}

TEST(Vector3, LerpAndMoveTowards) {
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero, Vector3(10, 20, 30), 0.5f), Vector3(5, 10, 15), 1e-6f));
    // Lerp clamps the factor, so 3 lands exactly on the end; LerpUnclamped follows the line
    // backwards for -1.
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero, Vector3(10, 20, 30), 3), Vector3(10, 20, 30), 0));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(Vector3::zero, Vector3(10, 20, 30), -1), Vector3(-10, -20, -30), 0));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 10), 3), Vector3(0, 0, 3), 1e-6f));
    // A step longer than the distance returns the target itself, with no rounding. A negative
    // step, as in the next check, moves away from it.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 10), 30).Equals(Vector3(0, 0, 10)));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(0, 0, 10), -2), Vector3(0, 0, -2), 1e-6f));
    // The distance is 5, so a step of 2.5 goes half way.
    EXPECT_TRUE(Near(Vector2::MoveTowards(Vector2::zero, Vector2(3, 4), 2.5f), Vector2(1.5f, 2), 1e-6f));
    // The whole distance lies in w, so x, y and z must stay zero while the next line sees w
    // advance by 2.
    EXPECT_TRUE(Near(static_cast<Vector3>(Vector4::MoveTowards(Vector4::zero, Vector4(0, 0, 0, 8), 2)), Vector3::zero, 0));
    EXPECT_FLOAT_EQ(Vector4::MoveTowards(Vector4::zero, Vector4(0, 0, 0, 8), 2).w, 2.0f);
}

TEST(Vector3, SlerpTurnsDirectionAndBlendsLength) {
    // A quarter turn with the length going from 1 to 2.
    Vector3 mid = Vector3::Slerp(Vector3::forward, Vector3::right * 2, 0.5f);
    // Half of the 90 degree turn gives 45 degrees, and the length is half way between 1 and 2, so
    // x and z are each 1.5 * sqrt(0.5), about 1.06.
    EXPECT_TRUE(Near(mid, Vector3(1.5f * std::sqrt(0.5f), 0, 1.5f * std::sqrt(0.5f)), 1e-5f));
    Vector3 quarter = Vector3::Slerp(Vector3::forward, Vector3::right, 0.25f);
    // A quarter of 90 degrees is 22.5. A straight lerp from forward to right would give about 18.4
    // degrees here, so this tells the two apart.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, quarter), 22.5f, 1e-3f);
    EXPECT_NEAR(quarter.magnitude(), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right, 2), Vector3::right, 1e-5f));
    // Without the clamp a factor of 2 doubles the 90 degree turn and ends at back.
    EXPECT_TRUE(Near(Vector3::SlerpUnclamped(Vector3::forward, Vector3::right, 2), Vector3::back, 1e-5f));
    // Opposite directions still turn, through some perpendicular.
    Vector3 half = Vector3::Slerp(Vector3::forward, Vector3::back * 3, 0.5f);
    // Which perpendicular is taken is left open; only the right angle and the length, half way
    // between 1 and 3, are fixed.
    EXPECT_NEAR(Vector3::Dot(half, Vector3::forward), 0.0f, 1e-5f);
    EXPECT_NEAR(half.magnitude(), 2.0f, 1e-5f);
    // A zero end falls back to a straight lerp.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::zero, Vector3(0, 4, 0), 0.25f), Vector3(0, 1, 0), 1e-6f));
}

TEST(Vector3, RotateTowards) {
    // Radians, as in the engine this mirrors.
    Vector3 turned = Vector3::RotateTowards(Vector3::forward, Vector3::right * 3, Mathf::PI / 6, 0.5f);
    // PI / 6 is 30 degrees of the 90 available, and the length may grow by 0.5 from 1 towards 3.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, turned), 30.0f, 1e-3f);
    EXPECT_NEAR(turned.magnitude(), 1.5f, 1e-5f);
    // Angle has no sign, so x shows that the turn went towards right and not away from it.
    EXPECT_GT(turned.x, 0.0f);
    // Never past the target direction or length.
    Vector3 arrived = Vector3::RotateTowards(Vector3::forward, Vector3::right * 3, 10.0f, 10.0f);
    EXPECT_TRUE(Near(arrived, Vector3::right * 3, 1e-5f));
}

TEST(Vector3, SmoothDampConvergesAlongTheLineAndRespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f;
    Vector3 start(1, 2, 3);
    Vector3 target(-4, 6, 3);
    Vector3 position = start;
    // SmoothDamp updates this through the argument, so the same variable has to be passed on from
    // frame to frame.
    Vector3 velocity;
    Vector3 direction = (target - start).normalized();
    // 600 frames are 10 seconds. The way is about 6.4 long, so at a top speed of 3 it takes a
    // little over 2 seconds, and the rest is for settling.
    for (int frame = 0; frame < 600; ++frame) {
        Vector3 previous = position;
        position = Vector3::SmoothDamp(position, target, velocity, 0.4f, 3.0f, dt);
        // The factor 1.001 leaves room for rounding in the distance and the division.
        ASSERT_LE(Vector3::Distance(position, previous) / dt, 3.0f * 1.001f) << frame;
        // On the segment from start to target, never beyond it.
        Vector3 offset = position - start;
        ASSERT_TRUE(Near(offset, direction * Vector3::Dot(offset, direction), 1e-4f)) << frame;
        ASSERT_LE(Vector3::Dot(offset, direction), (target - start).magnitude() + 1e-5f) << frame;
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));

    // The overshoot guard: moving fast at a close target stops on it.
    Vector3 fast(100, 0, 0);
    // At a speed of 100, a step of 0.1 seconds could carry it far past a target only 1 away. The
    // result has to be the exact target, with the velocity reset so that the next step does not
    // shoot off again.
    Vector3 stopped = Vector3::SmoothDamp(Vector3(9, 0, 0), Vector3(10, 0, 0), fast, 1.0f, Mathf::Infinity, 0.1f);
    EXPECT_TRUE(stopped.Equals(Vector3(10, 0, 0)));
    EXPECT_TRUE(fast.Equals(Vector3::zero));

    Vector2 velocity2;
    Vector2 position2 = Vector2::zero;
    for (int frame = 0; frame < 600; ++frame) {
        position2 = Vector2::SmoothDamp(position2, Vector2(3, 4), velocity2, 0.3f, Mathf::Infinity, dt);
        // The path starts at zero and the target has length 5, so a greater length would mean an
        // overshoot.
        ASSERT_LE(position2.magnitude(), 5.0f + 1e-5f);
    }
    EXPECT_TRUE(Near(position2, Vector2(3, 4), 1e-3f));
}

TEST(Vector3, OperatorsAndIndexing) {
    Vector3 v(1, 2, 3);
    EXPECT_TRUE((v + Vector3(1, 1, 1)).Equals(Vector3(2, 3, 4)));
    EXPECT_TRUE((v - Vector3(1, 1, 1)).Equals(Vector3(0, 1, 2)));
    EXPECT_TRUE((-v).Equals(Vector3(-1, -2, -3)));
    EXPECT_TRUE((v * 2).Equals(Vector3(2, 4, 6)));
    // The scalar may stand on either side, which needs a separate operator.
    EXPECT_TRUE((2 * v).Equals(Vector3(2, 4, 6)));
    EXPECT_TRUE((v / 2).Equals(Vector3(0.5f, 1, 1.5f)));
    // Indexing returns a reference, so the assignment must reach the component itself.
    v[1] = 7;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    Vector4 w(1, 2, 3, 4);
    w[3] = 9;
    EXPECT_EQ(w.w, 9.0f);
    EXPECT_TRUE(std::isinf(Vector3::positiveInfinity.x) && Vector3::positiveInfinity.x > 0);
}

}  // namespace
}  // namespace platform
