/*
 * Drives the static Gyroscope through an Engine and checks which attitude it reports for each kind
 * of device under test. Attitudes arrive by SetAttitude, by queued mouse and key events that take
 * effect when the engine runs a frame, or by a JSON step that a ScriptRunner loads and then
 * applies before a frame. The device is shared static state, so each fixture test installs the
 * kind it needs first, and apart from the refusal cases a device has to be enabled before its
 * attitude can be read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/gyro/Gyroscope.h"
#include "platform/input/Input.h"
#include "platform/script/ScriptRunner.h"

using namespace platform;
using nlohmann::json;

namespace {

// Compares the angle between the rotations, not the components. Quaternion::Angle reads anything
// below about 0.16 degrees as 0, so that is the real resolution here.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_LT(Quaternion::Angle(a, b), 0.01f) << a.ToString() << " vs " << b.ToString();
}

class GyroscopeTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the device is removed while
    // the engine it was installed into still exists.
    ~GyroscopeTest() override { Gyroscope::Uninstall(); }
    // 1/8 s is exact in binary, so eight frames add up to exactly one second.
    Engine engine{Engine::Options{0.125f}};
};

TEST_F(GyroscopeTest, ViewAndAttitudeConvertBothWays) {
    // The attitude of a phone held upright, screen to the user, looks straight ahead.
    ExpectSameRotation(Gyroscope::ViewForAttitude(Quaternion::AngleAxis(-90, Vector3::right) *
                                                  Quaternion::AngleAxis(180, Vector3::forward)),
                       Quaternion::identity);
    for (Vector3 view : {Vector3(0, 0, 0), Vector3(10, 30, 0), Vector3(-45, 200, 5), Vector3(80, -90, 0)}) {
        SCOPED_TRACE(view.ToString());
        const Quaternion v = Quaternion::Euler(view);
        // The comparison is made on quaternions because Euler angles are not unique: a yaw of 200
        // is the same view as -160.
        ExpectSameRotation(Gyroscope::ViewForAttitude(Gyroscope::AttitudeForView(v)), v);
    }
}

TEST_F(GyroscopeTest, TheScriptedGyroscopeReportsItsAttitudeOnlyWhileEnabled) {
    Gyroscope::Install(engine, GyroDeviceKind::Script);
    EXPECT_TRUE(Gyroscope::IsSupported());
    EXPECT_EQ(Gyroscope::backendName(), "script");
    const Quaternion q = Quaternion::Euler(20, 40, 0);
    ASSERT_TRUE(Gyroscope::SetAttitude(q));
    // Setting succeeds while disabled and the value is kept, but reads give identity until the
    // device is enabled.
    ExpectSameRotation(Gyroscope::attitude(), Quaternion::identity);
    Gyroscope::SetEnabled(true);
    ExpectSameRotation(Gyroscope::attitude(), q);
    Gyroscope::SetEnabled(false);
    ExpectSameRotation(Gyroscope::attitude(), Quaternion::identity);
}

TEST_F(GyroscopeTest, WithoutAGyroscopeNothingCanBeEnabledOrSet) {
    Gyroscope::Install(engine, GyroDeviceKind::None);
    EXPECT_FALSE(Gyroscope::IsSupported());
    // Enabling without a device is ignored without an error, so callers have to read enabled()
    // back to know.
    Gyroscope::SetEnabled(true);
    EXPECT_FALSE(Gyroscope::enabled());
    EXPECT_FALSE(Gyroscope::SetAttitude(Quaternion::Euler(0, 90, 0)));
    ExpectSameRotation(Gyroscope::attitude(), Quaternion::identity);
}

TEST_F(GyroscopeTest, TheMouseAndArrowKeysTurnTheView) {
    Gyroscope::Install(engine, GyroDeviceKind::Mouse);
    Gyroscope::SetEnabled(true);
    // Euler angles read back here lie in 0 to 360, so a turn of 10 degrees to the left shows as
    // 350.
    auto view = [] { return Gyroscope::ViewForAttitude(Gyroscope::attitude()).eulerAngles(); };

    // Dragging 40 pixels to the right drags the world along: the view turns 10 degrees left.
    engine.input().QueueMouseMove({100, 100});
    // The press lands in the same frame as the jump to (100, 100), and that jump must not count as
    // a drag. Only the next 40 pixels turn the view, at 0.25 degrees each.
    engine.input().QueueMouseButton(0, true);
    engine.Frame();
    engine.input().QueueMouseMove({140, 100});
    engine.Frame();
    engine.input().QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_NEAR(view().y, 350, 0.01);
    // A move without the button held turns nothing.
    engine.input().QueueMouseMove({400, 300});
    engine.Frame();
    EXPECT_NEAR(view().y, 350, 0.01);

    // The right arrow held for one second (8 frames of 1/8 s) turns 90 degrees right.
    engine.input().QueueKey(KeyCode::RightArrow, true);
    engine.RunFrames(8);
    engine.input().QueueKey(KeyCode::RightArrow, false);
    engine.Frame();
    // 350 + 90 = 440, which wraps to 80.
    EXPECT_NEAR(view().y, 80, 0.01);

    // Looking down stops short of straight down.
    engine.input().QueueKey(KeyCode::DownArrow, true);
    // Two seconds at 90 degrees per second would reach 180, so the limit of 89 is what stops it.
    engine.RunFrames(16);
    EXPECT_NEAR(view().x, 89, 0.01);
}

TEST_F(GyroscopeTest, TheGyroStepTakesAQuaternionEulerAnglesOrAView) {
    Gyroscope::Install(engine, GyroDeviceKind::Script);
    Gyroscope::SetEnabled(true);
    // Plain arrays are x, y, z, w: 0.7071068 is the sine and cosine of 45 degrees, half of the 90
    // degree turn.
    const std::vector<std::pair<json, Quaternion>> cases = {
        {json::parse(R"([0, 0, 0.7071068, 0.7071068])"), Quaternion::AngleAxis(90, Vector3::forward)},
        {json::parse(R"([0, 0, 2, 2])"), Quaternion::AngleAxis(90, Vector3::forward)},  // normalised
        {json::parse(R"({"euler": [10, 20, 30]})"), Quaternion::Euler(10, 20, 30)},
        {json::parse(R"({"view": [0, 45, 0]})"), Gyroscope::AttitudeForView(Quaternion::Euler(0, 45, 0))},
    };
    for (const auto& [arg, expected] : cases) {
        SCOPED_TRACE(arg.dump());
        ScriptRunner runner(engine);
        // The inner braces hold a string and a value, which the JSON library turns into an object;
        // json::array keeps the outer level a list of steps.
        runner.Load(json::array({json{{"gyro", arg}}}));
        runner.BeforeFrame();
        ExpectSameRotation(Gyroscope::attitude(), expected);
    }
}

TEST_F(GyroscopeTest, ABadGyroStepIsRefusedWhenTheScriptIsRead) {
    Gyroscope::Install(engine, GyroDeviceKind::Script);
    // In order: a wrong type, too few components, a zero length that cannot be normalised, a
    // non-number, too few angles, two forms at once and an unknown form.
    for (const char* bad : {R"("up")", R"([0, 0, 0])", R"([0, 0, 0, 0])", R"([0, "a", 0, 1])", R"({"euler": [1, 2]})",
                            R"({"view": [0, 0, 0], "euler": [0, 0, 0]})", R"({"tilt": [0, 0, 0]})"}) {
        SCOPED_TRACE(bad);
        ScriptRunner runner(engine);
        EXPECT_THROW(runner.Load(json::array({json{{"gyro", json::parse(bad)}}})), ScriptError);
    }
}

TEST_F(GyroscopeTest, AGyroStepInARunWithoutAGyroscopeStopsTheScriptWithAReason) {
    Gyroscope::Install(engine, GyroDeviceKind::None);
    ScriptRunner runner(engine);
    // Loading passes because the step itself is well formed; the missing device only matters once
    // the step runs.
    runner.Load(json::array({json{{"gyro", json::parse(R"({"euler": [0, 0, 0]})")}}}));
    try {
        runner.BeforeFrame();
        FAIL() << "expected a script error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("no gyroscope"), std::string::npos) << e.what();
    }
}

TEST(GyroKindTest, NamesOfTheBackends) {
    const std::vector<std::pair<std::string, GyroDeviceKind>> cases = {
        {"auto", GyroDeviceKind::Auto}, {"sensor", GyroDeviceKind::Sensor}, {"mouse", GyroDeviceKind::Mouse},
        {"script", GyroDeviceKind::Script}, {"none", GyroDeviceKind::None}};
    for (const auto& [name, kind] : cases) {
        // Starts at the opposite of the expected result, so the check fails if KindFromName leaves
        // the flag alone.
        bool ok = false;
        EXPECT_EQ(Gyroscope::KindFromName(name, &ok), kind) << name;
        EXPECT_TRUE(ok) << name;
    }
    bool ok = true;
    // Names are case-sensitive, and an unknown one falls back to Auto, so only the flag tells it
    // from a real "auto".
    EXPECT_EQ(Gyroscope::KindFromName("Mouse", &ok), GyroDeviceKind::Auto);
    EXPECT_FALSE(ok);
}

}  // namespace
