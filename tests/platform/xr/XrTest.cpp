/*
 * Checks stereo viewing from end to end: a device is loaded by name, stereo is switched on, and a
 * StereoView splits its camera into two eye cameras until the device goes away. XRSettings and
 * Settings are static state shared by all tests, so the fixture resets them around each one. The
 * view's state is read after engine.Frame(), because a frame is what carries a settings change to
 * the components.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"
#include "platform/render/CameraBackground.h"
#include "platform/xr/StereoView.h"
#include "platform/xr/XRSettings.h"

using namespace platform;

namespace {

class XrTest : public ::testing::Test {
protected:
    // Members are built before this body runs and destroyed after the destructor body, so both
    // resets happen while engine and log exist.
    XrTest() { XRSettings::Reset(); }
    ~XrTest() override {
        XRSettings::Reset();
        // Without this, the device name overridden in DeviceNamesAreSettings would stay in force
        // for later tests in the same process.
        Settings::ClearOverrides();
    }
    Engine engine{Engine::Options{1.f / 30.f}};
    ScopedLogCapture log;
};

TEST_F(XrTest, DevicesLoadByNameAndStereoNeedsTheStereoDevice) {
    struct Step {
        const char* load;  // nullptr: no load this step
        bool enable;
        const char* device;
        bool enabled;
    };
    // The rows are one sequence, not separate cases: each starts from the state the previous row
    // left, so their order matters.
    const Step steps[] = {
        {nullptr, true, "none", false},       // nothing loaded yet: enabling does not take
        {"vuforia", true, "vuforia", true},
        {"nowhere", true, "vuforia", true},   // unknown name: nothing changes
        {"none", true, "none", false},        // the empty device turns stereo off and keeps it off
        {"vuforia", false, "vuforia", false},
    };
    for (const Step& s : steps) {
        if (s.load) XRSettings::LoadDeviceByName(s.load);
        XRSettings::SetEnabled(s.enable);
        EXPECT_EQ(XRSettings::loadedDeviceName(), s.device) << (s.load ? s.load : "(no load)");
        EXPECT_EQ(XRSettings::enabled(), s.enabled) << (s.load ? s.load : "(no load)");
        EXPECT_EQ(XRSettings::isDeviceActive(), s.enabled);
    }
    // The single warning belongs to "nowhere"; trying to enable stereo with "none" loaded must not
    // add another.
    EXPECT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log->Contains("XR device not supported: \"nowhere\" (known: \"none\", \"vuforia\")"));
}

TEST_F(XrTest, DeviceNamesAreSettings) {
    Settings::SetOverride("xr.stereoDevice", "cardboard-ish");
    // The override replaces the device name and does not add an alias, so the default name is now
    // unknown.
    EXPECT_FALSE(XRSettings::LoadDeviceByName("vuforia"));
    EXPECT_TRUE(XRSettings::LoadDeviceByName("cardboard-ish"));
    XRSettings::SetEnabled(true);
    EXPECT_TRUE(XRSettings::isDeviceActive());
}

TEST_F(XrTest, StereoViewSplitsTheCameraIntoTwoEyesAndRestoresIt) {
    SceneObject* o = SceneObject::Create("ARCamera");
    o->SetTag("MainCamera");
    Camera* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 50;
    // A non-zero mask is needed here, or zeroing it during stereo and restoring it afterwards
    // could not be told apart.
    cam->cullingMask = 0b101;
    auto* bg = o->AddComponent<CameraBackground>();
    const std::uint8_t pixels[4 * 3] = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0};
    ASSERT_TRUE(bg->SetFrame(pixels, 2, 2, 0, PixelLayout::Rgb24));
    auto* view = o->AddComponent<StereoView>();

    engine.Frame();
    EXPECT_FALSE(view->isStereo()) << "no stereo device loaded";

    XRSettings::LoadDeviceByName("vuforia");
    XRSettings::SetEnabled(true);
    engine.Frame();
    ASSERT_TRUE(view->isStereo());
    Camera* left = view->leftEye();
    Camera* right = view->rightEye();
    EXPECT_EQ(left->rect, Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(right->rect, Rect(0.5f, 0, 0.5f, 1));
    EXPECT_FLOAT_EQ(left->transform().localPosition().x, -0.032f);
    EXPECT_FLOAT_EQ(right->transform().localPosition().x, 0.032f);
    EXPECT_FLOAT_EQ(right->fieldOfView, 50);
    EXPECT_EQ(right->cullingMask, 0b101) << "the eyes draw what the camera drew";
    EXPECT_EQ(cam->cullingMask, 0) << "the camera itself draws no objects meanwhile";
    EXPECT_EQ(Camera::main(), cam) << "rays and AR poses keep using the camera";
    EXPECT_FALSE(bg->enabled());
    auto* leftBg = left->gameObject().GetComponent<CameraBackground>();
    ASSERT_NE(leftBg, nullptr);
    // This compares the pointers, so each eye must share the texture itself and not hold a copy.
    EXPECT_EQ(leftBg->texture, bg->texture) << "both eyes show the camera picture";

    // A new camera frame reaches the eyes in the same frame.
    const std::uint8_t bigger[3 * 4 * 2] = {};
    // The width goes from 2 to 4, so the width check after the next frame can only pass with the
    // new picture.
    bg->SetFrame(bigger, 4, 2, 0, PixelLayout::Rgb24);
    engine.Frame();
    EXPECT_EQ(view->rightEye()->gameObject().GetComponent<CameraBackground>()->texture->width(), 4);

    // Loading the empty device is enough to leave stereo; no SetEnabled(false) is needed.
    XRSettings::LoadDeviceByName("none");
    engine.Frame();
    EXPECT_FALSE(view->isStereo());
    EXPECT_EQ(cam->cullingMask, 0b101);
    EXPECT_TRUE(bg->enabled());
    // The extra frame leaves time for eye objects whose destruction is deferred.
    engine.Frame();
    EXPECT_EQ(o->transform().childCount(), 0) << "the eye objects are gone";
}

}  // namespace
