/*
 * Tests seeded random streams, both separate RandomState objects and the one shared through the
 * static Random functions. Reproducibility is checked by replaying a seed and comparing whole
 * sequences; ranges and distributions are checked over many draws. The seeds are fixed, so the
 * statistical checks see the same numbers on every run. Each draw advances its stream, so adding
 * or reordering draws in a test changes the values that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/math/Random.h"
#include "platform/math/RandomState.h"

namespace platform {
namespace {

// Mixes five kinds of draw per round, so sequences match only if each kind consumes the stream in
// a repeatable way. The state is taken by reference and stays advanced for the caller.
std::vector<float> Draw(RandomState& state, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(state.value());
        values.push_back(state.Range(-3.0f, 8.0f));
        values.push_back(static_cast<float>(state.Range(0, 1000)));
        values.push_back(state.onUnitSphere().x);
        values.push_back(state.rotation().w);
    }
    return values;
}

TEST(Random, SameSeedSameSequence) {
    RandomState a(1234);
    RandomState b(1234);
    EXPECT_EQ(Draw(a, 200), Draw(b, 200));
    // Two fresh streams are needed here, since a and b have already moved past their start.
    RandomState c(1235);
    RandomState d(1234);
    EXPECT_NE(Draw(c, 20), Draw(d, 20));
    // InitState restarts a stream.
    RandomState e(99);
    std::vector<float> first = Draw(e, 50);
    e.InitState(99);
    EXPECT_EQ(Draw(e, 50), first);
}

// The second pass interleaves draws from another instance; equal sequences show that the two keep
// separate state.
TEST(Random, SharedStreamIsReproducibleAndSeparateFromInstances) {
    Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0.0f, 10.0f));
    Random::InitState(42);
    RandomState other(7);
    std::vector<float> second;
    for (int i = 0; i < 50; ++i) {
        other.value();  // draws elsewhere do not disturb the shared stream
        second.push_back(Random::Range(0.0f, 10.0f));
    }
    EXPECT_EQ(first, second);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0.0f, 10.0f), first[0]);
}

TEST(Random, IntRangeExcludesMax) {
    RandomState state(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = state.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    for (int i = 0; i < 200; ++i) {
        int v = state.Range(-5, -2);
        ASSERT_GE(v, -5);
        ASSERT_LT(v, -2);
    }
    // An empty or reversed integer range returns its first argument instead of failing.
    EXPECT_EQ(state.Range(5, 5), 5);
    EXPECT_EQ(state.Range(5, 3), 5);
    // The full int span works without overflow.
    for (int i = 0; i < 100; ++i) state.Range(INT32_MIN, INT32_MAX);
    // Two whole seconds or three, as the ambient sound timer draws them.
    std::set<int> seconds;
    for (int i = 0; i < 200; ++i) seconds.insert(state.Range(2, 4));
    EXPECT_EQ(seconds, (std::set<int>{2, 3}));
}

// With 20000 draws over a width of 0.375, about 53 are expected within 0.001 of each end, so both
// limits should be approached that closely.
TEST(Random, FloatRangeIncludesBothEnds) {
    RandomState state(11);
    float low = 1e9f, high = -1e9f;
    double sum = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        float v = state.Range(0.875f, 1.25f);
        ASSERT_GE(v, 0.875f);
        ASSERT_LE(v, 1.25f);
        low = std::min(low, v);
        high = std::max(high, v);
        float u = state.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        sum += u;
    }
    EXPECT_LT(low, 0.875f + 0.001f);
    EXPECT_GT(high, 1.25f - 0.001f);
    EXPECT_NEAR(sum / count, 0.5, 0.01);
    EXPECT_EQ(state.Range(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 100; ++i) {
        // Reversed float bounds still span the interval between them, unlike reversed integer
        // bounds, which give the first argument.
        float v = state.Range(3.0f, -1.0f);  // reversed bounds
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 3.0f);
    }
}

// Lengths get a small allowance for float rounding. The mean squared radius tells uniform volume
// from uniform radius, which a length check alone cannot do.
TEST(Random, GeometricDraws) {
    RandomState state(3);
    double sumSquares = 0;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_LE(state.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
        Vector3 inside = state.insideUnitSphere();
        ASSERT_LE(inside.magnitude(), 1.0f + 1e-6f);
        sumSquares += inside.sqrMagnitude();
        ASSERT_NEAR(state.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        Quaternion q = state.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // Uniform in the ball: the mean squared radius is 3/5 (it would be 1/3 if radii were uniform).
    EXPECT_NEAR(sumSquares / 2000, 0.6, 0.03);
}

}  // namespace
}  // namespace platform
