/*
 * Checks rotations against directions and angles known from outside Quaternion, so a change of
 * axis convention, turn order or angle range shows up as a failure. The conventions are x right, y
 * up and z forward, angles in degrees, and products whose right-hand factor acts first. Table
 * tests push rows of input through one conversion, while the sweep tests properties such as range
 * and round trip over a grid of angles. Rotations are mostly compared by their effect, because q
 * and -q turn vectors alike. The tests share only constant tables, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Quaternion.h"

namespace platform {
namespace {

using testing::Near;
using testing::SameRotation;

// One rotation seen three ways. The read-back triple is stored apart from the input because many
// triples describe the same rotation: an input pitch of 120 comes back as (60, 180, 180).
struct EulerCase {
    Vector3 in;
    Vector3 readBack;  // eulerAngles() of Euler(in)
    Vector3 forward;   // Euler(in) * Vector3::forward
    Vector3 up;        // Euler(in) * Vector3::up
    // In degrees. It grows where angles are poorly conditioned: 1e-4 for plain quarter turns, but
    // 0.05 for pitch 89.9, where yaw and roll nearly merge and small rounding moves both.
    float tolerance;   // for the read-back angles
};

// Expected directions come from R = Ry(y) * Rx(x) * Rz(z) with the usual rotation matrices, computed
// outside this code.
const std::vector<EulerCase> kEulerCases = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1e-4f},
    // The dinosaur's default pose: pitched up so that its model's +Z points up.
    {{-90, 0, 0}, {270, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1e-4f},
    {{90, 0, 0}, {90, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1e-4f},
    {{0, 90, 0}, {0, 90, 0}, {1, 0, 0}, {0, 1, 0}, 1e-4f},
    {{0, -90, 0}, {0, 270, 0}, {-1, 0, 0}, {0, 1, 0}, 1e-4f},
    // Yaw either side of the 90 and 270 clamps of the turning code.
    {{0, 89.5f, 0}, {0, 89.5f, 0}, {0.999962f, 0, 0.008727f}, {0, 1, 0}, 1e-4f},
    {{0, 90.5f, 0}, {0, 90.5f, 0}, {0.999962f, 0, -0.008727f}, {0, 1, 0}, 1e-4f},
    {{0, 269.5f, 0}, {0, 269.5f, 0}, {-0.999962f, 0, -0.008727f}, {0, 1, 0}, 1e-4f},
    {{0, 270.5f, 0}, {0, 270.5f, 0}, {-0.999962f, 0, 0.008727f}, {0, 1, 0}, 1e-4f},
    {{0, 0, 90}, {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, 1e-4f},
    {{30, 45, 60}, {30, 45, 60}, {0.612372f, -0.5f, 0.612372f}, {-0.435596f, 0.433013f, 0.789149f}, 1e-3f},
    {{45, 0, 0}, {45, 0, 0}, {0, -0.707107f, 0.707107f}, {0, 0.707107f, 0.707107f}, 1e-4f},
    // Out-of-range inputs read back wrapped.
    {{-30, 400, 10}, {330, 40, 10}, {0.556670f, 0.5f, 0.663414f}, {-0.449533f, 0.852869f, -0.265584f}, 1e-3f},
    {{10, -100, -170}, {10, 260, 190}, {-0.969846f, -0.173648f, -0.171010f}, {0.138258f, -0.969846f, 0.200706f},
     1e-3f},
    {{360, 720, -360}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1e-3f},
    {{0, -0.01f, 0}, {0, 359.99f, 0}, {-0.000175f, 0, 1}, {0, 1, 0}, 1e-3f},
    // Pitch beyond +-90 reads back as the equivalent (180 - x, y + 180, z + 180).
    {{120, 0, 0}, {60, 180, 180}, {0, -0.866025f, -0.5f}, {0, -0.5f, 0.866025f}, 1e-3f},
    {{-120, 30, 0}, {300, 210, 180}, {-0.25f, 0.866025f, -0.433013f}, {-0.433013f, -0.5f, -0.75f}, 1e-3f},
    {{180, 0, 0}, {0, 180, 180}, {0, 0, -1}, {0, -1, 0}, 1e-3f},
    {{200, 30, 40}, {340, 210, 220}, {-0.469846f, 0.342020f, -0.813798f}, {-0.687672f, -0.719846f, 0.094493f},
     1e-3f},
    // Gimbal lock: at pitch +90 only y - z is defined, at -90 only y + z; z reads back as 0.
    {{90, 45, 30}, {90, 15, 0}, {0, -1, 0}, {0.258819f, 0, 0.965926f}, 1e-3f},
    {{-90, 45, 30}, {270, 75, 0}, {0, 1, 0}, {-0.965926f, 0, -0.258819f}, 1e-3f},
    // Just short of the lock the three angles still come back.
    {{89.9f, 10, 20}, {89.9f, 10, 20}, {0.000303f, -0.999998f, 0.001719f}, {-0.173648f, 0.001640f, 0.984806f},
     0.05f},
};

// Forward and up together fix a rotation completely, since the third axis follows from them. The
// direction checks therefore stand on their own, and a matching mistake in Euler and eulerAngles
// cannot cancel out unnoticed.
TEST(QuaternionEuler, TableOfRotations) {
    for (const EulerCase& c : kEulerCases) {
        // Names the input row in every failure below, as the expectations in this loop carry no
        // message of their own.
        SCOPED_TRACE("Euler" + c.in.ToString(1));
        Quaternion q = Quaternion::Euler(c.in);
        // The dot product of q with itself is its squared length, so this asks for a unit
        // quaternion.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(q * Vector3::forward, c.forward, 2e-5f));
        EXPECT_TRUE(Near(q * Vector3::up, c.up, 2e-5f));

        Vector3 back = q.eulerAngles();
        // The angles are compared as plain numbers with no wrap at 360. A read-back of 359.9999
        // where 0 is expected fails here, even though the rotation is almost the same.
        EXPECT_NEAR(back.x, c.readBack.x, c.tolerance);
        EXPECT_NEAR(back.y, c.readBack.y, c.tolerance);
        EXPECT_NEAR(back.z, c.readBack.z, c.tolerance);
        // The read-back triple is the same rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 0.01f));
    }
}

// The pose of -90 pitch sits exactly on the gimbal lock, where yaw and roll are not separately
// defined. They must come out as clean zeros, and the pitch as 360 - 90 = 270.
TEST(QuaternionEuler, DefaultPoseReadsBackExactly) {
    Vector3 euler = Quaternion::Euler(-90, 0, 0).eulerAngles();
    EXPECT_FLOAT_EQ(euler.x, 270.0f);
    EXPECT_EQ(euler.y, 0.0f);
    EXPECT_EQ(euler.z, 0.0f);
    // Negative zero compares equal to zero, so the EXPECT_EQ on y above cannot notice it; the sign
    // bit can.
    EXPECT_FALSE(std::signbit(euler.y));  // no "-0" in logs and scene files
    EXPECT_EQ(euler.ToString(), "(270.00, 0.00, 0.00)");
}

TEST(QuaternionEuler, ComposedTurnsThatCancelReadBackAsZero) {
    for (float yaw : {10.0f, 33.0f, 77.7f, 123.0f, 200.0f}) {
        Vector3 e = (Quaternion::Euler(0, yaw, 0) * Quaternion::Euler(0, -yaw, 0)).eulerAngles();
        EXPECT_EQ(e.ToString(), "(0.00, 0.00, 0.00)") << yaw;
        // The roll is 0 on input and the pitch is far from the lock, so the roll must return as 0
        // and not as a small negative angle wrapped up to nearly 360.
        Vector3 pitchOnly = Quaternion::Euler(20, yaw, 0).eulerAngles();
        EXPECT_NEAR(pitchOnly.z, 0.0f, 1e-4f) << yaw;  // not 359.9999
    }
}

// Sweeps 19 pitches by 13 yaws by 4 rolls, 988 rotations, with values on and close to the places
// where the read-back changes branch. No expected triple is stored; the result only has to lie in
// range and describe the same rotation. ASSERT stops at the first bad combination instead of
// flooding the log.
TEST(QuaternionEuler, ReadBackIsInRangeAndTheSameRotationEverywhere) {
    const std::vector<float> pitches = {-180, -135, -91, -90, -89.5f, -45, -1, 0, 0.5f, 30, 89, 89.99f, 90,
                                        91, 135, 179, 180, 270, 359.9f};
    const std::vector<float> others = {-270, -180, -90.5f, -45, 0, 1, 89.5f, 90, 135, 180, 269.9f, 270, 359};
    for (float x : pitches) {
        for (float y : others) {
            for (float z : {0.0f, 15.0f, -100.0f, 180.0f}) {
                Quaternion q = Quaternion::Euler(x, y, z);
                Vector3 e = q.eulerAngles();
                // The upper bound is strict, which plain wrapping can break: -0.000001 + 360
                // rounds to exactly 360 in float, because neighbouring floats there are about
                // 0.00003 apart.
                for (float angle : {e.x, e.y, e.z}) {
                    ASSERT_GE(angle, 0.0f) << x << " " << y << " " << z;
                    ASSERT_LT(angle, 360.0f) << x << " " << y << " " << z;
                }
                // Pitch is reported within 90 degrees of level, so after wrapping it falls in
                // 0..90 or 270..360. An input of 91 has to come back as 89, with yaw and roll each
                // moved by 180.
                ASSERT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.ToString(4);
                // Being in range is not enough: rebuilding from the three angles must give the
                // rotation that was read.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.02f))
                    << "in (" << x << ", " << y << ", " << z << ") read back " << e.ToString(4);
            }
        }
    }
}

// Fixes the order of the Euler turns by rebuilding them from single-axis turns. The inputs have
// three nonzero angles, since with just one nonzero angle each order would give the same rotation.
TEST(QuaternionEuler, OrderIsZThenXThenY) {
    for (const Vector3& e : {Vector3(30, 45, 60), Vector3(-70, 200, 10), Vector3(5, -5, 95)}) {
        // The rightmost factor acts first, so this reads as roll about z, then pitch about x, then
        // yaw about y.
        Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                              Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed, 1e-3f)) << e.ToString();
        // Applying the three turns to a vector one after another gives the same result.
        Vector3 v(0.3f, -0.2f, 0.9f);
        // The brackets make each turn act on a vector, so no two quaternions are multiplied here.
        // That checks the order independently of the quaternion product used above.
        Vector3 stepwise = Quaternion::AngleAxis(e.y, Vector3::up) *
                           (Quaternion::AngleAxis(e.x, Vector3::right) * (Quaternion::AngleAxis(e.z, Vector3::forward) * v));
        EXPECT_TRUE(Near(Quaternion::Euler(e) * v, stepwise, 1e-5f));
    }
}

// A rotation, a vector and where it must land; the text is printed on failure to identify the row.
struct DirectionCase {
    Quaternion rotation;
    Vector3 in;
    Vector3 out;
    const char* what;
};

// Fixes the sense of positive turns about each axis. In the quarter-turn rows a wrong sign gives
// the opposite vector: yaw +90 must take (0, 0, 1) to (1, 0, 0), not to (-1, 0, 0).
TEST(QuaternionRotate, LeftHandedDirections) {
    // The 120 degree turn about (1, 1, 1) cycles the axes, x to y to z and back to x, so right
    // lands on up. It involves all the components of the quaternion, unlike the single-axis rows.
    const std::vector<DirectionCase> cases = {
        {Quaternion::Euler(0, 90, 0), Vector3::forward, Vector3::right, "yaw +90 turns forward to right"},
        {Quaternion::Euler(0, -90, 0), Vector3::forward, Vector3::left, "yaw -90 turns forward to left"},
        {Quaternion::Euler(0, 180, 0), Vector3::right, Vector3::left, "yaw 180 turns right to left"},
        {Quaternion::Euler(0, 90, 0), Vector3::right, Vector3::back, "yaw +90 turns right to back"},
        {Quaternion::AngleAxis(90, Vector3::right), Vector3::forward, Vector3::down, "pitch +90 looks down"},
        {Quaternion::AngleAxis(90, Vector3::right), Vector3::up, Vector3::forward, "pitch +90 tips up forward"},
        {Quaternion::AngleAxis(90, Vector3::forward), Vector3::right, Vector3::up, "roll +90 turns right to up"},
        {Quaternion::AngleAxis(90, Vector3::forward), Vector3::up, Vector3::left, "roll +90 turns up to left"},
        {Quaternion::AngleAxis(90, Vector3(0, 5, 0)), Vector3::forward, Vector3::right, "axis length is ignored"},
        {Quaternion::AngleAxis(120, Vector3(1, 1, 1)), Vector3::right, Vector3::up, "120 about the diagonal"},
        {Quaternion::AngleAxis(45, Vector3::zero), Vector3(1, 2, 3), Vector3(1, 2, 3), "zero axis is identity"},
        {Quaternion::identity, Vector3(1, 2, 3), Vector3(1, 2, 3), "identity"},
        {Quaternion::Euler(0, 90, 0), Vector3(0, 0, 2), Vector3(2, 0, 0), "length is kept"},
    };
    for (const DirectionCase& c : cases) {
        EXPECT_TRUE(Near(c.rotation * c.in, c.out, 1e-5f)) << c.what;
    }
}

TEST(QuaternionRotate, CompositionInverseAndDefault) {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    Quaternion b = Quaternion::AngleAxis(-75, Vector3(0.2f, 1, -0.4f));
    Vector3 v(1.5f, -2, 0.25f);
    // Multiplying first or rotating twice must agree, with b acting before a in both forms.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(a) * a, Quaternion::identity, 1e-3f));
    // A default-constructed quaternion has to mean no rotation; four zeros would not be a rotation
    // at all.
    Quaternion defaulted;
    EXPECT_TRUE(defaulted.Equals(Quaternion::identity));
}

// The axis is normalized before use because the one read back has unit length and the two are
// compared component by component.
TEST(QuaternionAngleAxis, RoundTrip) {
    Vector3 axis = Vector3(1, 2, 3).normalized();
    float angle = 0;
    Vector3 outAxis;
    Quaternion::AngleAxis(70, axis).ToAngleAxis(angle, outAxis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(outAxis, axis, 1e-5f));

    // Beyond 180 the angle comes back as is, about the same axis.
    Quaternion::AngleAxis(270, Vector3::up).ToAngleAxis(angle, outAxis);
    // Half of 270 is 135 degrees, whose cosine is negative, so w is below zero here. Flipping the
    // signs to make w positive would report 90 degrees about down instead.
    EXPECT_NEAR(angle, 270.0f, 1e-3f);
    EXPECT_TRUE(Near(outAxis, Vector3::up, 1e-5f));

    // Any axis fits a turn of zero, so a fixed one is expected. outAxis still holds up from the
    // call before, which means the identity case has to write it too.
    Quaternion::identity.ToAngleAxis(angle, outAxis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(Near(outAxis, Vector3::right, 0));
}

// A viewing direction, an up hint and the rotation expected from them; neither vector needs unit
// length.
struct LookCase {
    Vector3 forward;
    Vector3 upwards;
    Quaternion expected;
    const char* what;
};

// Covers the usual directions and the inputs that leave the roll or the direction undefined. With
// forward parallel to upwards their cross product is zero and gives no sideways axis, and a zero
// forward gives no direction at all; both must still yield a fixed, unit-length rotation.
TEST(QuaternionLookRotation, Table) {
    const std::vector<LookCase> cases = {
        {Vector3::forward, Vector3::up, Quaternion::identity, "forward is the identity"},
        {Vector3::right, Vector3::up, Quaternion::Euler(0, 90, 0), "right is yaw 90"},
        {Vector3::back, Vector3::up, Quaternion::Euler(0, 180, 0), "back is yaw 180"},
        {Vector3(1, 0, 1), Vector3::up, Quaternion::Euler(0, 45, 0), "length is ignored"},
        {Vector3(0, -1, 1), Vector3::up, Quaternion::Euler(45, 0, 0), "looking down is positive pitch"},
        {Vector3::forward, Vector3::right, Quaternion::Euler(0, 0, 270), "up towards right rolls -90"},
        {Vector3::forward, Vector3(0, 1, 1), Quaternion::identity, "up is only a hint"},
        {Vector3::up, Vector3::up, Quaternion::Euler(270, 0, 0), "parallel up falls back to the shortest turn"},
        {Vector3::down, Vector3::up, Quaternion::Euler(90, 0, 0), "parallel down too"},
        {Vector3::zero, Vector3::up, Quaternion::identity, "zero forward is the identity"},
    };
    for (const LookCase& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.upwards);
        EXPECT_TRUE(SameRotation(q, c.expected, 1e-3f)) << c.what;
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f) << c.what;
    }
}

// Uses directions off the axes, where the roll is checked by geometry instead of by a stored
// quaternion. The third one is nearly vertical, close to the parallel case.
TEST(QuaternionLookRotation, ForwardAndUpLandWhereAsked) {
    const Vector3 forwards[] = {{0.3f, -0.4f, 2}, {-1, 0.1f, -0.2f}, {0.01f, 1, 0.02f}, {5, 5, 5}};
    for (const Vector3& f : forwards) {
        Quaternion q = Quaternion::LookRotation(f, Vector3::up);
        EXPECT_TRUE(Near(q * Vector3::forward, f.normalized(), 1e-5f)) << f.ToString();
        // Up stays in the plane of forward and the world up, on its side.
        Vector3 up = q * Vector3::up;
        // Three conditions together determine up: it is perpendicular to forward, perpendicular to
        // the sideways axis, and on the upper side. For (0.01, 1, 0.02) its y is only about 0.022,
        // still positive.
        EXPECT_NEAR(Vector3::Dot(up, f.normalized()), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(up, Vector3::Cross(Vector3::up, f).normalized()), 0.0f, 1e-4f);
        EXPECT_GT(up.y, 0.0f);
    }
}

// For opposite vectors, such as up and down, any perpendicular axis gives a shortest turn. The
// loop therefore checks where the vector lands and how far it turned, never the axis. Lengths
// differ in several pairs and must not matter.
TEST(QuaternionFromToRotation, Table) {
    const std::pair<Vector3, Vector3> pairs[] = {
        {Vector3::forward, Vector3::right},       {Vector3::up, Vector3::forward},
        {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)}, {Vector3(0, 0, 4), Vector3(0, 0.001f, 1)},
        {Vector3::up, Vector3::down},             {Vector3::forward, Vector3::back},
        {Vector3(1, 1, 0), Vector3(-2, -2, 0)},   {Vector3(3, 0, 0), Vector3(1, 0, 0)},
    };
    for (const auto& [from, to] : pairs) {
        Quaternion q = Quaternion::FromToRotation(from, to);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * from.normalized(), to.normalized(), 1e-5f)) << from.ToString() << " -> " << to.ToString();
        // The shortest turn: the angle of the rotation is the angle between the vectors.
        EXPECT_NEAR(testing::RotationAngle(Quaternion::identity, q), Vector3::Angle(from, to), 0.01);
    }
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 90, 0)));
    // A zero vector has no direction to turn from, so the result is no rotation.
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero, Vector3::right), Quaternion::identity));
}

// Slerp and Lerp are checked at known yaws, outside the 0..1 range, across the sign ambiguity of
// quaternions, and for nearly equal ends.
TEST(QuaternionInterpolation, SlerpAndLerp) {
    Quaternion a = Quaternion::identity;
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0), 1e-3f));
    // Slerp clamps t, so 2 stops at b and -1 stays at a. SlerpUnclamped continues past the end:
    // 1.5 times 90 is 135.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::Euler(0, 135, 0), 1e-3f));
    // The shorter way round: halfway to yaw 270 is yaw 315, not 135.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 270, 0), 0.5f), Quaternion::Euler(0, 315, 0), 1e-3f));
    // Also when the target is given as the negated quaternion.
    Quaternion negated{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a with the negated b is about -0.707. Without flipping one sign the blend
    // would take the long way and give yaw 225 at the halfway point instead of 45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negated, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    // Slerp turns at constant speed about one axis.
    Quaternion from = Quaternion::Euler(10, 20, 30);
    Quaternion to = Quaternion::Euler(-40, 120, 5);
    float total = Quaternion::Angle(from, to);
    // The two angles add up to the total only on the shortest arc, and matching total * t also
    // fixes the speed. A normalized linear blend would stay on the arc but miss these angles away
    // from the middle.
    for (float t : {0.1f, 0.3f, 0.7f}) {
        Quaternion s = Quaternion::Slerp(from, to, t);
        EXPECT_NEAR(Quaternion::Angle(from, s), total * t, 0.01f);
        EXPECT_NEAR(Quaternion::Angle(s, to), total * (1 - t), 0.01f);
    }
    // Nearly equal rotations interpolate without blowing up.
    Quaternion near = Quaternion::Euler(0, 0.001f, 0);
    // Half of 0.001 degrees has a cosine that rounds to 1 in float. The textbook weights divide by
    // the sine of that half angle and would become 0 / 0.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, near, 0.5f), Quaternion::Euler(0, 0.0005f, 0), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-3f));
    // A plain mix of the two at 0.3 has squared length 0.49 + 0.09 + 0.42 * 0.7071, about 0.877,
    // so a result of 1 shows that Lerp normalizes.
    EXPECT_NEAR(Quaternion::Dot(Quaternion::Lerp(a, b, 0.3f), Quaternion::Lerp(a, b, 0.3f)), 1.0f, 1e-5f);
}

// Angle measures the shorter way round, so it does not exceed 180, and RotateTowards moves by at
// most the given number of degrees along that way.
TEST(QuaternionInterpolation, AngleAndRotateTowards) {
    Quaternion a = Quaternion::identity;
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
    EXPECT_EQ(Quaternion::Angle(b, Quaternion{-b.x, -b.y, -b.z, -b.w}), 0.0f);
    // Below about 0.16 degrees the angle reads as 0, as == does.
    EXPECT_EQ(Quaternion::Angle(a, Quaternion::Euler(0, 0.1f, 0)), 0.0f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 1, 0)), 1.0f, 0.01f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0), 1e-3f));
    // The step of 120 is more than the 90 that remain, so the turn must end at b without
    // overshooting.
    EXPECT_TRUE(Quaternion::RotateTowards(a, b, 120).Equals(b) ||
                SameRotation(Quaternion::RotateTowards(a, b, 120), b, 1e-4f));
    // With no angle left, dividing the step by the remaining angle would divide by zero; the
    // target has to come back unchanged.
    EXPECT_TRUE(Quaternion::RotateTowards(b, b, 5).Equals(b));
}

TEST(QuaternionCompare, ApproximateEquality) {
    Quaternion q = Quaternion::Euler(0, 90, 0);
    // Yaws d degrees apart have a dot product of cos(d / 2): about 1 - 3.8e-7 for 0.1 degrees and
    // 1 - 9.5e-6 for 0.5. Equality has to accept the first and reject the second.
    EXPECT_TRUE(q == Quaternion::Euler(0, 90.1f, 0));
    EXPECT_FALSE(q == Quaternion::Euler(0, 90.5f, 0));
    EXPECT_TRUE(q != Quaternion::Euler(0, 91, 0));
    // The same rotation with all signs flipped is not ==, though Angle says 0.
    EXPECT_FALSE(q == (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_EQ(Quaternion::identity.ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
    // Four zeros have no length to divide by, so normalizing falls back to the identity.
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).normalized().Equals(Quaternion::identity));
    // Only w is of interest: a length of 2 must scale it from 2 to exactly 1. It is wrapped in a
    // vector so that Near can compare it with tolerance 0.
    EXPECT_TRUE(Near(Vector3(Quaternion(0, 0, 0, 2).normalized().w, 0, 0), Vector3(1, 0, 0), 0));
}

}  // namespace
}  // namespace platform
