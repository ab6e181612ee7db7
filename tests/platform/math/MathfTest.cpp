/*
 * Checks the scalar maths helpers: interpolation, clamping, angles, rounding, powers of two and
 * smoothed motion. The simple functions run through tables of inputs and expected values, many at
 * the edges where a formula changes branch. The SmoothDamp tests instead work as a simulation,
 * passing the returned value and the velocity back in on each frame, and compare the path with a
 * hand-worked step, an exact spring solution or limits it must keep.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/math/Mathf.h"

namespace platform {
namespace {

// The columns follow the argument order of the function under test, so their meaning changes: for
// Clamp they are value, minimum and maximum, for MoveTowards current, target and largest step.
struct Case3 {
    float a, b, t, expected;
};

TEST(Mathf, LerpFamily) {
    for (const Case3& c : std::vector<Case3>{{0, 10, 0.5f, 5}, {0, 10, -1, 0}, {0, 10, 2, 10}, {10, 0, 0.25f, 7.5f},
                                             {-5, 5, 1, 5}, {3, 3, 0.7f, 3}}) {
        // t is clamped to 0..1, so -1 gives the start and 2 gives the end.
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    }
    for (const Case3& c : std::vector<Case3>{{0, 10, 2, 20}, {0, 10, -0.5f, -5}, {10, 0, 1.5f, -5}}) {
        // Without the clamp the line continues past its ends: 10 + 1.5 * (0 - 10) = -5.
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    }
    // InverseLerp(a, b, value): t is the value here.
    for (const Case3& c : std::vector<Case3>{{0, 10, 5, 0.5f}, {10, 0, 2.5f, 0.75f}, {0, 10, 15, 1}, {0, 10, -5, 0},
                                             {3, 3, 3, 0}, {3, 3, 100, 0}, {-2, 2, 1, 0.75f}}) {
        // A reversed range works: (2.5 - 10) / (0 - 10) = 0.75. When both ends are equal the
        // result is 0, which avoids a division by zero.
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    }
    for (const Case3& c : std::vector<Case3>{{0, 1, 0.5f, 0.5f}, {0, 1, 0.25f, 0.15625f}, {0, 10, 2, 10},
                                             {0, 10, -1, 0}, {10, 20, 0.75f, 18.4375f}}) {
        // The clamped t is eased by 3t^2 - 2t^3 first. For t = 0.75 that is 1.6875 - 0.84375 =
        // 0.84375, so 10 to 20 gives 18.4375.
        EXPECT_FLOAT_EQ(Mathf::SmoothStep(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    }
}

TEST(Mathf, Clamp) {
    for (const Case3& c : std::vector<Case3>{{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0},
                                             {10, 0, 10, 10}, {-0.5f, -1, -0.25f, -0.5f}}) {
        EXPECT_EQ(Mathf::Clamp(c.a, c.b, c.t), c.expected) << c.a;
    }
    // Mixed int and float arguments clamp in float, as scripts write them; all-int stays int.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(0.5f, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(3, 0, 5)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Max(2, 3.5f)), float>);
    EXPECT_EQ(Mathf::Clamp(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(Mathf::Clamp(1.5f, 0, 1), 1.0f);
    EXPECT_EQ(Mathf::Max(2, 3.5f), 3.5f);
    // A double argument also gives a float comparison value, so 3.5 needs no f suffix.
    EXPECT_EQ(Mathf::Min(2, 3.5), 2.0f);
    EXPECT_EQ(Mathf::Abs(-3), 3);
    EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
    // -0.0f == 0.0f is true, so only the sign bit shows whether Abs cleared the sign of a negative
    // zero.
    EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::Clamp(-7, 0, 5), 0);
    EXPECT_EQ(Mathf::Clamp(3, 0, 5), 3);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.2f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.3f), 0.3f);
}

struct AngleCase {
    float a, b, expected;
};

TEST(Mathf, RepeatAndPingPong) {
    for (const AngleCase& c : std::vector<AngleCase>{{370, 360, 10}, {-10, 360, 350}, {720, 360, 0}, {360, 360, 0},
                                                     {3.5f, 1, 0.5f}, {-0.25f, 1, 0.75f}, {0, 5, 0}}) {
        // The result lies from 0 up to but not including the length: -10 becomes 350, not -10 as
        // std::fmod would give, and 360 becomes 0.
        EXPECT_NEAR(Mathf::Repeat(c.a, c.b), c.expected, 1e-5f) << c.a << " " << c.b;
    }
    for (const AngleCase& c : std::vector<AngleCase>{{0.5f, 1, 0.5f}, {1.5f, 1, 0.5f}, {2.5f, 1, 0.5f},
                                                     {3, 2, 1}, {4, 2, 0}, {-0.5f, 1, 0.5f}}) {
        // The value runs up to the length and back down, with a period of twice the length. 3 with
        // length 2 is one past the top and gives 1; -0.5 with length 1 matches 1.5 and gives 0.5.
        EXPECT_NEAR(Mathf::PingPong(c.a, c.b), c.expected, 1e-5f) << c.a << " " << c.b;
    }
}

TEST(Mathf, Angles) {
    for (const AngleCase& c : std::vector<AngleCase>{{0, 90, 90}, {0, 270, -90}, {350, 10, 20}, {10, 350, -20},
                                                     {0, 180, 180}, {0, 540, 180}, {90, -270, 0}, {0, 181, -179},
                                                     {-720, 30, 30}}) {
        // Results lie above -180 and up to 180 inclusive: a half turn stays +180, while 181
        // becomes -179. Whole turns drop out, so -720 to 30 is 30.
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
    }
    // LerpAngle goes the short way and does not wrap its result.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    // The short way is -20 degrees, so half of it leads from 10 to 0.
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(0, 270, 1.0f), -90.0f, 1e-4f);
    // t is clamped here too, so 2 stops at the target.
    EXPECT_NEAR(Mathf::LerpAngle(0, 90, 2.0f), 90.0f, 1e-4f);
    // MoveTowardsAngle: the short way, and the target itself once within reach.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // The gap is 20 degrees and the step 30, so the target comes back exactly as passed: 10, not
    // the equivalent 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(10, 350, 5), 5.0f, 1e-4f);
}

TEST(Mathf, MoveTowards) {
    for (const Case3& c : std::vector<Case3>{{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {0, 10, -3, -3},
                                             {5, 5, 1, 5}}) {
        // A step longer than the gap lands on the target, and a negative step moves away from it:
        // 0 towards 10 by -3 gives -3.
        EXPECT_EQ(Mathf::MoveTowards(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    }
}

struct RoundCase {
    float in;
    int round, floor, ceil;
};

TEST(Mathf, Rounding) {
    // Halves go to the even neighbour.
    for (const RoundCase& c : std::vector<RoundCase>{{0.5f, 0, 0, 1},   {1.5f, 2, 1, 2},    {2.5f, 2, 2, 3},
                                                     {-0.5f, 0, -1, 0}, {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2},
                                                     {2.4f, 2, 2, 3},   {2.6f, 3, 2, 3},    {-2.6f, -3, -3, -2},
                                                     {7, 7, 7, 7}}) {
        // The negative rows tell true rounding from a cast: -2.6 floors to -3, while a cast would
        // cut it to -2.
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        // -0.5 may round to -0.0f, which compares equal to 0, so either sign of zero passes.
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.round)) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
    // Casting a float outside the int range, or a NaN, is undefined in C++, so these results have
    // to be chosen explicitly: the nearest int limit, and 0 for NaN.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

TEST(Mathf, SignMinMaxApproximately) {
    // Zero counts as positive, so Sign never gives 0 for these inputs and a product with it keeps
    // its size.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Min({3.0f, 1.0f, 2.0f}), 1.0f);
    EXPECT_EQ(Mathf::Max({3.0f, 1.0f, 7.0f}), 7.0f);
    EXPECT_EQ(Mathf::Min({4, -2, 9}), -2);
    // An empty list gives 0 instead of reading a first element. The type is spelled out because
    // bare braces would not tell which element type is meant.
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_EQ(Mathf::Min(2.0f, -1.0f), -1.0f);

    // 1e-7 is less than the spacing of floats just above 1, so the sum rounds to the very next
    // float.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative to the size
    // The difference is 2e-6 of the size, against 5e-7 in the accepted case before, so the limit
    // lies between them.
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));  // near zero only the tiniest differences count
    EXPECT_TRUE(Mathf::Approximately(-0.0f, 0.0f));
}

TEST(Mathf, PowersOfTwo) {
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1));
    EXPECT_TRUE(Mathf::IsPowerOfTwo(1024));
    // 0 needs its own check, since the usual bit test n & (n - 1) is zero for it too.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(48));
    EXPECT_EQ(Mathf::NextPowerOfTwo(0), 1);
    // Rounds up, and a power of two is its own answer; 0 gives 1, the smallest power.
    EXPECT_EQ(Mathf::NextPowerOfTwo(33), 64);
    EXPECT_EQ(Mathf::NextPowerOfTwo(64), 64);
    // 40 is 8 away from 32 and 24 from 64; 50 is 18 and 14 away, so it goes up.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(40), 32);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(50), 64);
}

// The critically damped spring's exact solution from rest: x(t) = T + (x0 - T)(1 + wt)e^(-wt), w = 2 / smoothTime.
float SpringFromRest(float x0, float target, float smoothTime, float t) {
    // smoothTime must not be 0. The factor (1 + wt)e^(-wt) falls from 1 at t = 0 towards 0, so the
    // curve starts at x0 and nears the target without crossing it.
    float w = 2.0f / smoothTime;
    return target + (x0 - target) * (1.0f + w * t) * std::exp(-w * t);
}

TEST(MathfSmoothDamp, KnownStep) {
    // omega = 2, x = 0.2, exp = 1 / 1.22108 = 0.818947; temp = -2; v = 4 * exp; out = 10 - 12 * exp.
    float velocity = 0;
    float out = Mathf::SmoothDamp(0, 10, velocity, 1.0f, Mathf::Infinity, 0.1f);
    // The decay is a polynomial approximation, 1 / (1 + x + 0.48x^2 + 0.235x^3). The true e^-0.2 =
    // 0.818731 would give 0.17523, outside the tolerance, so changing the approximation breaks
    // this test.
    EXPECT_NEAR(out, 0.172634f, 1e-5f);
    EXPECT_NEAR(velocity, 3.275789f, 1e-5f);
    // With maxSpeed 2 the target is pulled in to 2 * smoothTime = 2 away.
    velocity = 0;
    out = Mathf::SmoothDamp(0, 10, velocity, 1.0f, 2.0f, 0.1f);
    // The distance is now 2, so temp = -4 * 0.1 = -0.4 and out = 2 - 2.4 * 0.818947.
    EXPECT_NEAR(out, 0.034527f, 1e-5f);
    EXPECT_NEAR(velocity, 0.655158f, 1e-5f);
}

TEST(MathfSmoothDamp, FollowsTheCriticallyDampedSpring) {
    const float dt = 1.0f / 60.0f;
    float value = 0;
    float velocity = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        value = Mathf::SmoothDamp(value, 10, velocity, 0.5f, Mathf::Infinity, dt);
        // The tolerance of 0.01 leaves room for the approximated decay, which differs slightly
        // from the exact exponential on each frame.
        ASSERT_NEAR(value, SpringFromRest(0, 10, 0.5f, frame * dt), 0.01f) << "frame " << frame;
    }
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershoot) {
    // The steps range from far below the smooth time of 0.3 s to more than three times it, since
    // the motion has to stay stable on very slow frames too.
    for (float dt : {1.0f / 120.0f, 1.0f / 30.0f, 0.25f, 1.0f}) {
        float value = -3;
        float velocity = 0;
        float previous = value;
        for (int frame = 0; frame < static_cast<int>(10.0f / dt); ++frame) {
            value = Mathf::SmoothDamp(value, 7, velocity, 0.3f, Mathf::Infinity, dt);
            ASSERT_LE(value, 7.0f) << "dt " << dt << " frame " << frame;
            // Together with the upper bound this rules out oscillation: the value may neither pass
            // the target nor step back.
            ASSERT_GE(value, previous) << "dt " << dt << " frame " << frame;
            previous = value;
        }
        EXPECT_NEAR(value, 7.0f, 1e-3f) << "dt " << dt;
        EXPECT_NEAR(velocity, 0.0f, 1e-2f) << "dt " << dt;
    }
}

TEST(MathfSmoothDamp, OvershootGuardStopsAtTheTarget) {
    // Fast towards a close target: the raw step would land at 17.2.
    float velocity = 100;
    float out = Mathf::SmoothDamp(9, 10, velocity, 1.0f, Mathf::Infinity, 0.1f);
    // Raw step: temp = (100 - 2) * 0.1 = 9.8, so 10 + (-1 + 9.8) * 0.818947 = 17.2, past the
    // target. The guard returns the target itself, hence the exact comparison.
    EXPECT_EQ(out, 10.0f);
    // The velocity has to be cleared as well, or the next call would carry the value past the
    // target again.
    EXPECT_EQ(velocity, 0.0f);
    // The same from above.
    velocity = -100;
    out = Mathf::SmoothDamp(11, 10, velocity, 1.0f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(out, 10.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, RespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f;
    const float maxSpeed = 5.0f;
    float value = 0;
    float velocity = 0;
    float fastest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        float previous = value;
        value = Mathf::SmoothDamp(value, 100, velocity, 0.5f, maxSpeed, dt);
        fastest = Mathf::Max(fastest, (value - previous) / dt);
        // The limit works by pulling the target in to 5 * 0.5 = 2.5 units away, where the spring
        // settles at 5 units/s. The factor 1.001 allows for float rounding in the measured speed.
        ASSERT_LE((value - previous) / dt, maxSpeed * 1.001f) << "frame " << frame;
    }
    // It does get close to the limit (10 s at 5 units/s is 50 units).
    EXPECT_GT(fastest, maxSpeed * 0.97f);
    EXPECT_GT(value, 45.0f);
    // Speeding up from rest costs some distance, so the full 50 units are not reached.
    EXPECT_LT(value, 50.0f);
}

TEST(MathfSmoothDamp, AngleTakesTheShortWay) {
    float velocity = 0;
    float angle = 350;
    float first = Mathf::SmoothDampAngle(angle, 10, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    // The short way is up by 20 degrees; heading for the plain number 10 would make the first step
    // go down.
    EXPECT_GT(first, 350.0f);
    angle = first;
    for (int frame = 0; frame < 600; ++frame) {
        // The shortest difference is taken again on each call, so passing 360 causes no jump: from
        // 361 the target 10 is still 9 degrees ahead.
        angle = Mathf::SmoothDampAngle(angle, 10, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    }
    // Not wrapped: ends at 370, which is 10 degrees.
    EXPECT_NEAR(angle, 370.0f, 1e-3f);
}

}  // namespace
}  // namespace platform
