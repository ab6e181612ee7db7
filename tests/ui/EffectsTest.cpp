/*
 * Checks small effects that sit on one object: a toggle that reports changes, a button that swaps
 * its picture, a click that logs, and a blink that fades an image. The toggles are driven by
 * direct calls and judged by recorded calls or events. The blink runs as a routine of the engine,
 * so its tests advance frames and compare the image's alpha with a triangle wave worked out
 * separately.
 */
#include <limits>

#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/Blink.h"
#include "ui/ButtonClick.h"
#include "ui/ButtonToggleSwapImage.h"
#include "ui/ButtonToggler.h"

using platform::Color;

namespace {

// A toggle button that records what it is told.
class RecordingToggler : public TesselKit::ButtonToggler {
public:
    std::vector<bool> calls;

protected:
    // Recording the argument shows both how often the hook ran and with what value.
    void OnSetActive(bool active) override { calls.push_back(active); }
};

class EffectsTest : public ui_test::UiTest {};

TEST_F(EffectsTest, ButtonTogglerPassesOnlyChangesOn) {
    auto* toggler = platform::SceneObject::Create("Comparison")->AddComponent<RecordingToggler>();
    toggler->SetActive(true);
    toggler->SetActive(true);
    // The toggler starts inactive, so the first call is a change and the repeated one adds no
    // entry.
    EXPECT_EQ(toggler->calls, std::vector<bool>{true});
    toggler->SetActive(false);
    toggler->ToggleActive();
    toggler->ToggleActive();
    EXPECT_EQ(toggler->calls, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(toggler->isActive);
}

TEST_F(EffectsTest, SwapImageButtonShowsThePictureOfItsStateAndRaisesItsEvents) {
    auto* obj = platform::CreateUiObject("Mute");
    auto* image = obj->AddComponent<platform::Image>();
    auto* button = obj->AddComponent<platform::Button>();
    button->targetGraphic = image;
    auto* toggle = obj->AddComponent<TesselKit::ButtonToggleSwapImage>();
    toggle->_btn = button;
    toggle->_imageToggleOn = platform::Sprite::Create(std::make_shared<platform::Texture2D>(2, 2));
    toggle->_imageToggleOff = platform::Sprite::Create(std::make_shared<platform::Texture2D>(2, 2));
    std::vector<std::string> events;
    // Notes the flag as it stands during the event: "on:1" means _isActive was already set when
    // the listener ran.
    toggle->_onToggleOn.AddListener([&] { events.push_back("on:" + std::string(toggle->_isActive ? "1" : "0")); });
    toggle->_onToggleOff.AddListener([&] { events.push_back("off"); });

    toggle->PushToggle();
    EXPECT_TRUE(toggle->_isActive);
    EXPECT_EQ(image->sprite, toggle->_imageToggleOn);
    toggle->PushToggle();
    EXPECT_FALSE(toggle->_isActive);
    EXPECT_EQ(image->sprite, toggle->_imageToggleOff);
    EXPECT_EQ(events, (std::vector<std::string>{"on:1", "off"})) << "each event comes before the picture swap";

    toggle->SwapImageOn();
    EXPECT_TRUE(toggle->_isActive);
    EXPECT_EQ(image->sprite, toggle->_imageToggleOn);
    EXPECT_EQ(events.size(), 2u) << "swapping the picture raises nothing";
    toggle->_btn = nullptr;
    // With no button there is no picture to swap, yet the flag must still be cleared.
    toggle->ToggleOff();
    EXPECT_FALSE(toggle->_isActive);
}

TEST_F(EffectsTest, ButtonClickLogsTheObjectsName) {
    platform::SceneObject::Create("Play Button")->AddComponent<TesselKit::ButtonClick>()->OnClick();
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"Button Click  Play Button"});
}

// Alpha a frame's fade step would give: 1/8 s frames, 1 s fades, up from 0 then down.
float Triangle(int frame) {
    // Phase runs from 0 to 15. Frame 1 gives phase 0 and alpha 0.125, frame 8 gives 1, frame 9
    // gives 0.875, frame 16 gives 0, and frame 17 starts over at 0.125.
    const int phase = (frame - 1) % 16;  // frames 1..8 rise, 9..16 fall
    return phase < 8 ? 0.125f * static_cast<float>(phase + 1) : 1 - 0.125f * static_cast<float>(phase - 7);
}

TEST_F(EffectsTest, BlinkKeepsItsColourWhileItsAlphaFollowsTheFade) {
    auto* obj = platform::CreateUiObject("Hint");
    auto* image = obj->AddComponent<platform::Image>();
    image->color = Color(0.2f, 0.6f, 0.9f, 0);
    auto* blink = obj->AddComponent<TesselKit::Blink>();
    blink->image = image;
    blink->interval = 1;
    // Forty frames are two and a half cycles, so the loop ends at full alpha.
    for (int frame = 1; frame <= 40; ++frame) {
        engine.Frame();
        ASSERT_FLOAT_EQ(image->color.a, Triangle(frame)) << "frame " << frame;
        ASSERT_EQ(image->color.r, 0.2f);
        ASSERT_EQ(image->color.g, 0.6f);
        ASSERT_EQ(image->color.b, 0.9f);
    }
    // One more running frame would lower the alpha from 1 to 0.875, so an unchanged value proves
    // the blink stopped.
    obj->SetActive(false);
    const float stopped = image->color.a;
    engine.Frame();
    EXPECT_EQ(image->color.a, stopped) << "a blink runs while its object is active";
}

TEST_F(EffectsTest, BlinkWithoutAnImageEndsAndOneWithABadAlphaWaitsAFrameARound) {
    // Counts are compared with this starting value, so routines that already run do not matter.
    const std::size_t before = engine.routines().Count();
    platform::CreateUiObject("Empty")->AddComponent<TesselKit::Blink>();
    engine.Frame();
    EXPECT_EQ(engine.routines().Count(), before) << "nothing to blink: the routine ends";

    auto* obj = platform::CreateUiObject("Odd");
    auto* image = obj->AddComponent<platform::Image>();
    // NaN compares false with any limit, so it gives the fade no usable starting point.
    image->color.a = std::numeric_limits<float>::quiet_NaN();
    obj->AddComponent<TesselKit::Blink>()->image = image;
    engine.RunFrames(3);  // would never return if a round took no frame
    EXPECT_EQ(engine.routines().Count(), before + 1);
    image->color.a = 0;
    // The interval was left at its default here; a first step of 0.125 in a 1/8 s frame means that
    // default also gives a 1 s fade.
    engine.Frame();
    EXPECT_FLOAT_EQ(image->color.a, 0.125f) << "blinking once the alpha is a number again";
}

}  // namespace
