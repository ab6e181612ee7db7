/*
 * Checks the switching between AR, VR and headset AR: the device, the Positional flag, the short
 * tracker switch that follows a change of that flag, and the parts of the interface that depend on
 * the mode or the device. The fixture loads the "modes" scene and keeps the switcher found in it;
 * tests ask for a mode and then run frames, because the switch is a routine spread over several of
 * them. A scene load has to wait until that routine is over.
 */
#include <gtest/gtest.h>

#include "ArTest.h"
#include "ar/ARMode.h"
#include "ar/btn_ARVR.h"
#include "ar/mainFeatures.h"
#include "ar/mainXRSettings.h"
#include "foundation/SceneLoader.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/folders/Settings.h"
#include "platform/xr/XRSettings.h"
#include "ui/btn_menu.h"

namespace {

using ar_test::ArTest;

class XrModeTest : public ArTest {
protected:
    XrModeTest() {
        EXPECT_TRUE(engine.scenes().LoadIndex(std::string(KESTREL_TEST_FIXTURES) + "/scenes"));
        engine.scenes().LoadNow("modes", platform::LoadSceneMode::Single);
        engine.Frame();
        xr = mainXRSettings::instance.get();
    }
    // Runs frames until the switch is over; true when a tracker switch was seen on the way.
    bool Settle() {
        // The switch lasts only a few frames, so it is polled after each one and remembered;
        // asking once at the end would miss it.
        bool switched = false;
        for (int i = 0; i < 6; ++i) {
            engine.Frame();
            switched = switched || mainXRSettings::isSwitching();
        }
        return switched;
    }
    mainXRSettings* xr = nullptr;
};

TEST_F(XrModeTest, ModeTable) {
    ASSERT_NE(xr, nullptr);
    struct Row {
        XRMode mode;
        const char* device;
        bool enabled, positional, onARVR, trackerSwitch;
        const char* logged;
    };
    // From AR (positional), each row from the state the row before left.
    const Row rows[] = {
        {XRMode::AR, "none", false, true, false, false, "False"},          // the mode already on
        {XRMode::ARVR, "vuforia", true, true, true, false, "True"},        // ARVR keeps Positional
        {XRMode::VR, "vuforia", true, false, false, true, "True"},         // ARVR -> VR switches
        {XRMode::NONE, "vuforia", true, true, false, true, "True"},        // enabled like VR, positional like AR
        {XRMode::NONE, "vuforia", true, true, false, false, "True"},
        {XRMode::AR, "none", false, true, false, false, "False"},
    };
    // The order of the rows matters, as no state is reset between them. A tracker switch is
    // expected exactly where Positional differs from the row before: ARVR to VR goes from true to
    // false and VR to NONE back to true, while AR to ARVR keeps true and so has none.
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        log->Clear();
        xr->SwitchXRSettings(r.mode);
        EXPECT_EQ(Settle(), r.trackerSwitch);
        EXPECT_EQ(platform::XRSettings::loadedDeviceName(), r.device);
        EXPECT_EQ(platform::XRSettings::enabled(), r.enabled);
        EXPECT_EQ(xr->isPositional, r.positional);
        EXPECT_EQ(mainFeatures::onARVR, r.onARVR);
        // Compares the whole list, so one request must log one warning, with no second one during
        // the frames of Settle.
        EXPECT_EQ(log->Texts(platform::LogLevel::Warning), std::vector<std::string>{r.logged});
    }
}

TEST_F(XrModeTest, TrackerSwitchLastsOneFrameAndOnePhysicsStepAndHoldsASceneLoad) {
    platform::Time::SetFixedDeltaTime(0.05f);  // physics steps every second frame or so at 1/30 s
    xr->SwitchXRSettings(XRMode::VR);
    // The routine waits a frame before it changes Positional.
    engine.Frame();
    ASSERT_TRUE(mainXRSettings::isSwitching());
    EXPECT_TRUE(SceneLoader::isSwitchRunning());
    const double setAt = platform::Time::fixedTime();
    auto* host = At("/Host");
    // The button component serves here only as something to start the loading routine on.
    host->AddComponent<btn_ARVR>()->StartRoutine(SceneLoader::LoadSceneAsync("next"));
    int frames = 0;
    // The limit of 20 frames ends the loop if the switch never does. With steps of 0.05 s and
    // frames of about 0.033 s, a physics step is due within two frames.
    while (mainXRSettings::isSwitching() && frames < 20) {
        EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "modes") << "held while the switch runs";
        engine.Frame();
        ++frames;
    }
    EXPECT_GE(frames, 1) << "at least the one frame";
    EXPECT_GT(platform::Time::fixedTime(), setAt) << "and a physics step after it";
    // The load was held until now and gets one more frame to go through.
    engine.Frame();
    EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "next");
    // The step length is set through a static call, so it is put back for the tests that follow.
    platform::Time::SetFixedDeltaTime(0.02f);
}

TEST_F(XrModeTest, ResetVRStartsASwitchOnlyWhenLeavingTheVRView) {
    // The scene starts with Positional on, so there is no VR view to leave and nothing starts.
    xr->ResetVR();
    EXPECT_FALSE(mainXRSettings::isSwitching());
    xr->SwitchXRSettings(XRMode::VR);
    Settle();
    ASSERT_FALSE(xr->isPositional);
    xr->ResetVR();
    // No frame runs between the call and these checks: the flag has changed and the switch is
    // under way as soon as ResetVR returns.
    EXPECT_TRUE(xr->isPositional);
    EXPECT_TRUE(mainXRSettings::isSwitching());
}

TEST_F(XrModeTest, ARModeAsksForARAndMakesTheSwitcherWhenTheSceneHasNone) {
    xr->SwitchXRSettings(XRMode::VR);
    Settle();
    platform::Destroy(&xr->gameObject());
    // The destroyed switcher is gone only after a frame; the check below makes sure that ARMode
    // really finds none.
    engine.Frame();
    ASSERT_EQ(mainXRSettings::instance.get(), nullptr);
    platform::SceneObject::Create("ar")->AddComponent<ARMode>();
    Settle();
    ASSERT_NE(mainXRSettings::instance.get(), nullptr);
    EXPECT_EQ(platform::XRSettings::loadedDeviceName(), "none");
    EXPECT_TRUE(mainXRSettings::instance->isPositional);
}

TEST_F(XrModeTest, HeadsetEntryIsHiddenOnlyOnDevicesNamedLikeAnIPad) {
    struct Case {
        const char* name;
        const char* model;
        bool entryShown, disableModeShown;
    };
    const Case cases[] = {
        {"Kitchen PC", "Linux PC", true, true},
        {"Anna's iPad", "Linux PC", false, true},
        {"MyiPadAir", "iPad13,1", false, false},  // anywhere in the text
        {"ipad", "IPAD", true, true},             // case matters
    };
    // The entry goes by the device's name and the phone-only object by its model. The second row
    // has "iPad" in the name alone and so hides just the entry; the third has it in both and hides
    // both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Settings::SetOverride("device.name", c.name);
        platform::Settings::SetOverride("device.model", c.model);
        // The overrides are set first and the scene is loaded afresh for each row, so its objects
        // start with the new name and model.
        engine.scenes().LoadNow("modes", platform::LoadSceneMode::Single);
        engine.Frame();
        EXPECT_EQ(At("/Features/ARVREntry")->activeSelf(), c.entryShown);
        EXPECT_EQ(At("/OnlyPhones")->activeSelf(), c.disableModeShown);
    }
}

TEST_F(XrModeTest, HeadsetButtonFollowsThePressRuleAndRearrangesTheInterface) {
    auto* root = At("/Host");
    auto make = [&](const char* n, bool active) {
        auto* o = platform::SceneObject::Create(n);
        o->transform().SetParent(&root->transform());
        o->SetActive(active);
        return o;
    };
    auto* menu = make("Menu", true);
    // A child of the menu, to show below that the button turns it off itself: its own flag must be
    // false, not just its parent's.
    auto* buttons = platform::SceneObject::Create("Buttons");
    buttons->transform().SetParent(&menu->transform());
    auto* go2D = make("2D", true);
    auto* back = make("Back", false);
    auto* button = root->AddComponent<btn_ARVR>();
    button->menu = &menu->transform();
    button->go2D = &go2D->transform();
    button->bBack = &back->transform();
    // Both flags start out true, so that the change to false made by the button can be seen.
    menuFrontCameraFlag = true;
    btn_menu::animate1 = true;

    // The button's methods are called directly and no frame runs, so the checks see their
    // immediate effect. Dragging off cancels the press, and the release that follows must leave
    // the interface alone.
    button->OnPress();
    button->OnDragOff();
    button->OnRelease();
    EXPECT_TRUE(menu->activeSelf()) << "dragged off: the release does nothing";
    EXPECT_TRUE(menuFrontCameraFlag);

    button->OnPress();
    button->OnRelease();
    EXPECT_FALSE(button->prsd);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(buttons->activeSelf());
    EXPECT_FALSE(go2D->activeSelf());
    EXPECT_TRUE(back->activeSelf());
    EXPECT_FALSE(menuFrontCameraFlag);
    EXPECT_FALSE(btn_menu::animate1);
    EXPECT_EQ(platform::XRSettings::loadedDeviceName(), "none") << "the button does not switch the mode";
}

}  // namespace
