/*
 * Tests for animation clips that are read from JSON, without an engine or a scene object. They
 * cover the value of a curve between and beyond its keys, the mapping of play time into the clip,
 * and the refusal of bad files with a reason. A test typically builds a clip, samples it at chosen
 * times and compares with values worked out by hand.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/animation/AnimationTestSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/math/Quaternion.h"

using namespace platform;
using platform::testing::ClipFrom;

namespace {

// The buffer has room for the four components of a rotation; a curve with a single value puts it
// in v[0].
float SampleAt(const AnimationCurve& c, float t) {
    float v[4];
    c.Sample(t, v);
    return v[0];
}

TEST(AnimationClipTest, StepLinearAndCubicCurvesBetweenAndBeyondTheirKeys) {
    // A step or linear key is a time and a value; a cubic key may add two tangents, as these do.
    auto clip = ClipFrom(R"({"length": 2, "curves": [
        {"property": "localPosition.x", "interpolation": "step",   "keys": [[0, 1], [1, 5], [2, 9]]},
        {"property": "localPosition.y", "interpolation": "linear", "keys": [[0, 1], [1, 5], [2, 9]]},
        {"property": "localPosition.z", "interpolation": "cubic",  "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
        {"property": "localScale.x",    "interpolation": "cubic",  "keys": [[0, 0, 2, 2], [1, 1, 2, 2]]}]})");
    ASSERT_TRUE(clip);
    struct Case {
        int curve;
        float t, expected;
    };
    // Outside the keys the first or last value holds, as at -1 and 7. A step curve changes exactly
    // on its key: 1 at 0.99, 5 at 1. Linear at 1.75 is 5 + 0.75 * 4 = 8. Smoothstep at 0.25 is 3 *
    // 0.0625 - 2 * 0.015625 = 0.15625.
    const Case cases[] = {
        {0, -1, 1}, {0, 0, 1}, {0, 0.99f, 1}, {0, 1, 5}, {0, 1.5f, 5}, {0, 2, 9}, {0, 7, 9},
        {1, -1, 1}, {1, 0.25f, 2}, {1, 1, 5}, {1, 1.75f, 8}, {1, 3, 9},
        // Hermite with flat tangents: smoothstep.
        {2, 0.5f, 0.5f}, {2, 0.25f, 0.15625f}, {2, 0.75f, 0.84375f},
        // Slope 2 at both ends of a rise of 1 over 1 s: p(u) = 2u^3 - 3u^2 + 2u... at 0.25: 0.34375.
        {3, 0.25f, 0.34375f}, {3, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SampleAt(clip->curves[static_cast<std::size_t>(c.curve)], c.t), c.expected, 1e-5)
            << "curve " << c.curve << " at " << c.t;
}

TEST(AnimationClipTest, CubicKeysWithoutTangentsFollowTheNeighbours) {
    // Evenly rising keys get the slope of the rise: the curve is the straight line.
    auto clip = ClipFrom(R"({"curves": [{"property": "alpha", "interpolation": "cubic",
                                          "keys": [[0, 0], [1, 1], [2, 2], [3, 3]]}]})");
    ASSERT_TRUE(clip);
    // The slope at key 1 follows from the keys on both sides: (2 - 0) / (2 - 0) = 1.
    EXPECT_NEAR(SampleAt(clip->curves[0], 1.5f), 1.5f, 1e-5);
    EXPECT_FLOAT_EQ(clip->length, 3) << "without a length the clip ends at its last key";
}

TEST(AnimationClipTest, RotationsTurnAlongTheShortestArc) {
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 90, 0);
    // The second key holds b with all four signs turned, which is the same rotation. Blending has
    // to notice that the two keys lie on opposite sides and flip one; otherwise the turn would go
    // the long way round.
    nlohmann::json j = {{"curves", {{{"property", "localRotation"},
                                     {"keys", {{0, {a.x, a.y, a.z, a.w}}, {1, {-b.x, -b.y, -b.z, -b.w}}}}}}}};
    std::string error;
    auto clip = AnimationClip::FromJson(j, "turn", error);
    ASSERT_TRUE(clip) << error;
    float v[4];
    clip->curves[0].Sample(0.5f, v);
    const Quaternion mid(v[0], v[1], v[2], v[3]);
    // Halfway between 10 and 90 degrees is 50. The angle is compared and not the components, since
    // q and -q are equally right.
    EXPECT_NEAR(Quaternion::Angle(mid, Quaternion::Euler(0, 50, 0)), 0, 0.01f) << "-q is the same turn as q";
}

TEST(AnimationClipTest, WrapModesMapPlayTimeIntoTheClip) {
    AnimationClip clip;
    clip.length = 2;
    struct Case {
        WrapMode mode;
        float t, expected;
    };
    // With a length of 2, Loop takes the remainder and keeps it positive: 6 gives 0 and -0.5 gives
    // 1.5. PingPong repeats every 4 s and runs back in the second half: 2.5 gives 4 - 2.5 = 1.5,
    // and 4.5 is 0.5 into the next round. Once and ClampForever both stop at the ends.
    const Case cases[] = {
        {WrapMode::Loop, 0.5f, 0.5f},        {WrapMode::Loop, 2.5f, 0.5f},   {WrapMode::Loop, 6, 0},
        {WrapMode::Loop, -0.5f, 1.5f},       {WrapMode::PingPong, 2.5f, 1.5f}, {WrapMode::PingPong, 4.5f, 0.5f},
        {WrapMode::Once, 3, 2},              {WrapMode::ClampForever, -1, 0}, {WrapMode::ClampForever, 9, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(clip.WrapTime(c.t, c.mode), c.expected, 1e-5) << static_cast<int>(c.mode) << " at " << c.t;
    // A remainder by a length of 0 would not be a number, so this case needs its own answer.
    clip.length = 0;
    EXPECT_EQ(clip.WrapTime(5, WrapMode::Loop), 0) << "an empty clip stays at its start";
}

TEST(AnimationClipTest, BadClipFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each text is well-formed JSON, so the refusal comes from the clip reader. Some rules are
    // easy to miss: a scale has no w, localPosition needs three numbers, and cubic keys may all
    // leave out their tangents, as in the test above, but may not mix keys with and without them.
    const Case cases[] = {
        {R"([1, 2])", "not a JSON object"},
        {R"({"length": 1})", "no \"curves\""},
        {R"({"curves": [{"property": "colour", "keys": [[0, 1]]}]})", "unknown property \"colour\""},
        {R"({"curves": [{"property": "localScale.w", "keys": [[0, 1]]}]})", "unknown property \"localScale.w\""},
        {R"({"curves": [{"property": "alpha", "interpolation": "bezier", "keys": [[0, 1]]}]})", "unknown interpolation"},
        {R"({"curves": [{"property": "alpha", "keys": []}]})", "no \"keys\""},
        {R"({"curves": [{"property": "alpha", "keys": [[1, 0], [0.5, 1]]}]})", "times go backwards"},
        {R"({"curves": [{"property": "alpha", "keys": [[0, "a"]]}]})", "key 0: bad value"},
        {R"({"curves": [{"property": "localPosition", "keys": [[0, [1, 2]]]}]})", "bad value"},
        {R"({"curves": [{"property": "alpha", "interpolation": "cubic", "keys": [[0, 0, 1, 1], [1, 1]]}]})", "tangents"},
        {R"({"loop": "yes", "curves": []})", "\"loop\""},
        {R"({"length": -1, "curves": []})", "\"length\""},
    };
    for (const Case& c : cases) {
        std::string error;
        // A bad file gives an empty result and a reason in error; it does not throw.
        EXPECT_FALSE(AnimationClip::FromJson(nlohmann::json::parse(c.json), "x", error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(AnimationClipTest, ActiveCurvesAlwaysStep) {
    auto clip = ClipFrom(R"({"curves": [{"property": "active", "interpolation": "linear", "keys": [[0, true], [1, false]]}]})");
    ASSERT_TRUE(clip);
    // The file asks for linear, but the reader overrides it: a blend would give 0.1 at 0.9 s,
    // which is neither on nor off. True and false are stored as 1 and 0.
    EXPECT_EQ(clip->curves[0].interpolation, CurveInterpolation::Step);
    EXPECT_EQ(SampleAt(clip->curves[0], 0.9f), 1);
    EXPECT_EQ(SampleAt(clip->curves[0], 1), 0);
}

}  // namespace
