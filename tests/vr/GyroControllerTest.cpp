/*
 * Feeds made-up gyroscope attitudes to a camera rig and checks the headings that come out, in
 * degrees. A test builds the rig, sets an attitude and runs frames; the controller turns the
 * camera by the attitude's yaw less a calibration angle and itself trails the camera slowly. The
 * gyroscope is installed on the fixture's engine for the length of a test, and a second fixture
 * runs the same rig without a device.
 */
#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/gyro/Gyroscope.h"
#include "platform/log/Log.h"
#include "vr/GyroCamera.h"
#include "vr/GyroController.h"

using namespace platform;

namespace {

float Yaw(const Transform& t) { return t.eulerAngles().y; }

// Compares by the shortest way round, so 359.99 and 0 are 0.01 apart and pass.
void ExpectAngle(float actual, float expected) {
    EXPECT_LT(std::abs(Mathf::DeltaAngle(actual, expected)), 0.02f) << actual << " vs " << expected;
}

class GyroRigTest : public ::testing::Test {
protected:
    explicit GyroRigTest(GyroDeviceKind kind = GyroDeviceKind::Script) { Gyroscope::Install(engine, kind); }
    // Runs before the members are destroyed, so the gyroscope is removed while the engine still
    // exists.
    ~GyroRigTest() override { Gyroscope::Uninstall(); }

    // CameraHome and GyroParent at the root; the camera and the controller (which trails it) under
    // CameraHome.
    GyroController* MakeRig(float initialYAngle = 0) {
        home = SceneObject::Create("CameraHome");
        home->transform().SetPosition({0, 1.6f, 0});
        parent = SceneObject::Create("GyroParent");
        // A yaw of 33 that activation has to reset; without it the identity check in the first
        // test would prove nothing.
        parent->transform().SetRotation(Quaternion::Euler(0, 33, 0));
        SceneObject* controllerObject = SceneObject::Create("GyroController");
        controllerObject->transform().SetParent(&home->transform(), false);
        camera = SceneObject::Create("Main Camera");
        camera->transform().SetParent(&home->transform(), false);
        auto* c = controllerObject->AddComponent<GyroController>();
        c->_camObject = &camera->transform();
        c->_defaultParent = &home->transform();
        c->_gyroParent = &parent->transform();
        c->_initialYAngle = initialYAngle;
        return c;
    }

    // Sets the attitude that makes the camera look that way, so the tests can speak in view
    // angles.
    void Look(float pitch, float yaw) { Gyroscope::SetAttitude(Gyroscope::AttitudeForView(Quaternion::Euler(pitch, yaw, 0))); }

    Engine engine{Engine::Options{0.125f}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    ScopedLogCapture log;
    SceneObject *home = nullptr, *parent = nullptr, *camera = nullptr;
};

TEST_F(GyroRigTest, TheCameraFollowsTheAttitudeLessTheYawCalibratedAtActivation) {
    GyroController* rig = MakeRig(15);
    Look(10, 30);
    engine.Frame();  // Start: activation calibrates on the yaw applied so far (none): 0 - 15
    EXPECT_TRUE(rig->GyroEnabled());
    EXPECT_TRUE(Gyroscope::enabled());
    EXPECT_FLOAT_EQ(rig->_calibrationYAngle, -15);
    ExpectAngle(rig->_appliedGyroYAngle, 30);
    // The applied 30 less the calibration of -15.
    ExpectAngle(Yaw(camera->transform()), 45);
    ExpectAngle(camera->transform().eulerAngles().x, 10);
    EXPECT_EQ(rig->transform().parent(), &parent->transform()) << "the controller moves under the gyro parent";
    EXPECT_TRUE(parent->transform().rotation() == Quaternion::identity);
    EXPECT_TRUE(parent->transform().position() == Vector3(0, 1.6f, 0)) << "the gyro parent goes to the camera";

    // The reset waits a frame, then makes the heading of that moment the initial one.
    Look(0, 100);
    // With -15 still in force the next frame gives 100 + 15 = 115. The frame after it calibrates
    // on 100 - 15 = 85, so a yaw of 100 becomes the initial 15 again, and 130 later gives 45.
    rig->StartReset();
    engine.Frame();
    ExpectAngle(Yaw(camera->transform()), 115);
    engine.Frame();
    EXPECT_FLOAT_EQ(rig->_calibrationYAngle, rig->_appliedGyroYAngle - 15);
    ExpectAngle(Yaw(camera->transform()), 15);
    Look(0, 130);
    engine.Frame();
    ExpectAngle(Yaw(camera->transform()), 45);
}

TEST_F(GyroRigTest, TheControllerTrailsTheCameraExceptInTheCalibrationFrame) {
    GyroController* rig = MakeRig();
    Look(0, 90);
    engine.Frame();  // Start and the first update: smoothing 1 during calibration
    EXPECT_FLOAT_EQ(rig->_smoothing, 1);
    ExpectAngle(Yaw(rig->transform()), 90);
    engine.Frame();  // the calibration frame is over
    EXPECT_FLOAT_EQ(rig->_smoothing, 0.01f);
    Look(0, 0);
    // Taken after the smoothing fell to 0.01, so the next frame's step starts from a known
    // rotation.
    const Quaternion before = rig->transform().rotation();
    engine.Frame();
    const Quaternion expected = Quaternion::Slerp(before, camera->transform().rotation(), 0.01f);
    EXPECT_LT(Quaternion::Angle(rig->transform().rotation(), expected), 0.01f);
    // One step of 0.01 from 90 toward 0 is 0.9 degrees.
    ExpectAngle(Yaw(rig->transform()), 89.1f);
}

TEST_F(GyroRigTest, DeactivatingPutsTheCameraBackHomeAndSwitchesTheGyroscopeOff) {
    GyroController* rig = MakeRig();
    Look(20, 60);
    engine.RunFrames(3);
    rig->Deactivate();
    EXPECT_FALSE(rig->GyroEnabled());
    EXPECT_FALSE(Gyroscope::enabled());
    EXPECT_EQ(camera->transform().parent(), &home->transform());
    EXPECT_TRUE(camera->transform().localPosition() == Vector3::zero);
    EXPECT_TRUE(camera->transform().localRotation() == Quaternion::identity);
    const Quaternion still = camera->transform().rotation();
    // The camera must ignore this: it keeps the rotation it had when it was put back.
    Look(0, 0);
    engine.RunFrames(2);
    EXPECT_TRUE(camera->transform().rotation() == still);
}

class NoGyroRigTest : public GyroRigTest {
protected:
    NoGyroRigTest() : GyroRigTest(GyroDeviceKind::None) {}
};

TEST_F(NoGyroRigTest, WithoutAGyroscopeTheCameraStaysAndTheCalibrationStillRuns) {
    // No yaw is ever applied without a device, so the calibration is 0 - 25; it is worked out, but
    // the camera keeps the 70 it was given.
    GyroController* rig = MakeRig(25);
    camera->transform().SetRotation(Quaternion::Euler(0, 70, 0));
    engine.Frame();
    EXPECT_FALSE(rig->GyroEnabled());
    EXPECT_EQ(rig->transform().parent(), &home->transform()) << "not moved under the gyro parent";
    EXPECT_FLOAT_EQ(rig->_calibrationYAngle, -25);
    EXPECT_FLOAT_EQ(rig->_smoothing, 1);
    engine.Frame();
    EXPECT_FLOAT_EQ(rig->_smoothing, 0.01f);
    ExpectAngle(Yaw(camera->transform()), 70);
}

TEST_F(GyroRigTest, TheSimpleGyroCameraCalibratesOnRequest) {
    SceneObject* cam = SceneObject::Create("Cam");
    cam->transform().SetRotation(Quaternion::Euler(0, 20, 0));
    auto* g = cam->AddComponent<GyroCamera>();
    Look(5, 50);
    engine.Frame();
    EXPECT_TRUE(Gyroscope::enabled());
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_FLOAT_EQ(g->initialYAngle, 20);
    ExpectAngle(Yaw(cam->transform()), 50);
    ExpectAngle(cam->transform().eulerAngles().x, 5);
    // The calibration shows in the next frame: 50 less an offset of 30 is the starting 20, and 80
    // less the same 30 is 50.
    g->CalibrateYAngle();
    engine.Frame();
    ExpectAngle(Yaw(cam->transform()), 20);
    Look(5, 80);
    engine.Frame();
    ExpectAngle(Yaw(cam->transform()), 50);
}

}  // namespace
