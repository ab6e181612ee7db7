/*
 * Drives buttons, sliders, toggles, scroll views and input fields with simulated pointer and key
 * input, then checks their values, tints, anchors and listener calls. Positions given to Screen()
 * are measured from the canvas centre, y upwards, so the numbers in a test can be compared
 * directly with the positions its controls are built at. The button test loads a JSON scene whose
 * listeners write to the shared Events() log; the others build their controls in code and collect
 * notifications in vectors of their own. The logs are compared whole, so an extra, missing or
 * reordered call fails the test. A test that starts a new phase clears its log first.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

using namespace platform;
using ui_test::EventLog;
using ui_test::Events;
using ui_test::UiTest;

namespace {

using Names = std::vector<std::string>;

// What scene files bind controls to.
class MenuTarget : public Component {
public:
    // Registers two overloads under the one name "bLibs". The argument in the scene file picks
    // between them: 3 reaches the int version, {"object": "/Canvas/Menu"} the SceneObject version.
    static void Describe(TypeInfo<MenuTarget>& t) {
        t.Method("animBtn", &MenuTarget::animBtn)
            .Method("bLibs", &MenuTarget::bLibsIndex)
            .Method("bLibs", &MenuTarget::bLibsObject)
            .Method("SetVolume", &MenuTarget::SetVolume);
    }
    void animBtn() { Events().push_back("animBtn"); }
    void bLibsIndex(int n) { Events().push_back("bLibs(" + std::to_string(n) + ")"); }
    void bLibsObject(SceneObject* go) { Events().push_back("bLibs(" + (go ? go->name() : std::string("none")) + ")"); }
    // std::to_string prints a float with six decimals, so 0.75 is logged as "SetVolume(0.750000)".
    void SetVolume(float v) { Events().push_back("SetVolume(" + std::to_string(v) + ")"); }
};

}  // namespace

// Runs during static initialisation, before any test, so the type name is known by the time a
// scene is loaded. The comma expression discards the result of Register and yields true. The
// string must match the "type" used in kMenuScene.
[[maybe_unused]] const bool kMenuTargetRegistered = (::platform::TypeRegistry::Instance().Register<MenuTarget>("MenuTarget"), true);

namespace {

// Shows the forms a listener can take: a target with ":MenuTarget" names the component, while a
// bare object path finds the method on the object itself (SetActive) or on one of its components
// (bLibs). The first listener of Menu that names Panel refers to an object that comes later in the
// file. Menu covers x -250 to -150, and Volume x 100 to 300.
constexpr const char* kMenuScene = R"({"objects": [
  {"name": "Canvas", "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas"}, {"type": "MenuTarget"}],
   "children": [
     {"name": "Menu", "transform": {"type": "RectTransform", "anchoredPosition": [-200, 0], "sizeDelta": [100, 50]},
      "components": [{"type": "Image"}, {"type": "Button", "fields": {"onClick": [
        {"target": "/Canvas:MenuTarget", "method": "animBtn"},
        {"target": "/Canvas", "method": "bLibs", "arg": 3},
        {"target": "/Canvas", "method": "bLibs", "arg": {"object": "/Canvas/Menu"}},
        {"target": "/Canvas/Panel", "method": "SetActive", "arg": false}]}}]},
     {"name": "Panel", "transform": {"type": "RectTransform"}},
     {"name": "Volume", "transform": {"type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [200, 20]},
      "components": [{"type": "Image"}, {"type": "Slider", "fields": {"value": 0.25,
        "onValueChanged": [{"target": "/Canvas:MenuTarget", "method": "SetVolume"}]}}]}
   ]}
]})";

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, ButtonCallsTheMethodsItsSceneFileBindsItTo) {
    engine.scenes().LoadFromJson("menu", nlohmann::json::parse(kMenuScene), LoadSceneMode::Single);
    engine.Frame();
    Click(Screen({-200, 0}));
    // Three entries for four listeners: SetActive writes nothing to the log, so its effect is
    // checked on Panel itself. The exact list also shows that loading the slider with 0.25 did not
    // call SetVolume.
    EXPECT_EQ(Events(), (Names{"animBtn", "bLibs(3)", "bLibs(Menu)"}));
    EXPECT_FALSE(SceneObject::Find("/Canvas")->FindChild("Panel")->activeSelf());

    // Not while it, or a group above it, is not interactable.
    auto* button = SceneObject::Find("/Canvas/Menu")->GetComponent<Button>();
    Events().clear();
    button->SetInteractable(false);
    Click(Screen({-200, 0}));
    // Restores the button's own flag, so that the second click is blocked by the group alone.
    button->SetInteractable(true);
    SceneObject::Find("/Canvas")->AddComponent<CanvasGroup>()->interactable = false;
    Click(Screen({-200, 0}));
    // One check covers both clicks, as nothing clears the log between them.
    EXPECT_EQ(Events(), Names{});

    // The slider's listener gets the new value (the method takes the event's own argument).
    SceneObject::Find("/Canvas")->GetComponent<CanvasGroup>()->interactable = true;
    auto* slider = SceneObject::Find("/Canvas/Volume")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // The bar starts at 200 - 100 = 100, so 250 maps to (250 - 100) / 200 = 0.75. This slider has
    // neither fill nor handle, and its value still follows the press.
    Click(Screen({250, 0}));  // three quarters along the bar
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_EQ(Events(), (Names{"SetVolume(0.750000)"}));
}

// Walks one button through highlighted, pressed, selected and disabled, reading the tint of its
// image after each step.
TEST_F(ControlsTest, ButtonTintFollowsItsState) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeImage("B", canvas->transform(), {0, 0}, {100, 100});
    auto* button = rt->gameObject().AddComponent<Button>();
    auto* image = rt->gameObject().GetComponent<Image>();
    // The button took the image of its own object as its target graphic without being told to.
    EXPECT_EQ(button->targetGraphic.get(), image);
    MouseTo(Screen({0, 0}));
    EXPECT_EQ(image->tint, button->colors.highlightedColor);
    MouseDown(Screen({0, 0}));
    EXPECT_EQ(image->tint, button->colors.pressedColor);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &rt->gameObject());
    MouseUp(Screen({0, 0}));
    // The pointer is still over the button after the release, but being selected outranks being
    // highlighted.
    EXPECT_EQ(image->tint, button->colors.selectedColor);
    // Takes effect at once: both the tint and the cleared selection are checked without running a
    // frame.
    button->SetInteractable(false);
    EXPECT_EQ(image->tint, button->colors.disabledColor);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
}

class SliderTest : public UiTest {
protected:
    // A 200 x 20 bar with a fill and a 20-wide handle, as the usual slider is built.
    SliderTest() {
        Canvas* canvas = MakeCanvas();
        RectTransform* bar = MakeImage("Slider", canvas->transform(), {0, 0}, {200, 20});
        // Anchors (0,0) to (1,1) with zero size make this area, like the handle's below, exactly
        // as large as the bar. Anchors set within it are therefore fractions of the bar's length.
        RectTransform* fillArea = MakeRect("Fill Area", *bar, {0, 0}, {0, 0}, {0, 0}, {1, 1});
        fill = MakeRect("Fill", *fillArea, {0, 0}, {0, 0});
        RectTransform* handleArea = MakeRect("Handle Slide Area", *bar, {0, 0}, {0, 0}, {0, 0}, {1, 1});
        handle = MakeImage("Handle", *handleArea, {0, 0}, {20, 0});
        slider = bar->gameObject().AddComponent<Slider>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        // Records each notified value, so a test can tell a change that was announced from one
        // that was not.
        slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    }
    Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
    std::vector<float> values;
};

// The bar runs from -100 to 100, so a position x stands for (x + 100) / 200, clamped to 0..1.
TEST_F(SliderTest, PressingAndDraggingSetTheValue) {
    MouseDown(Screen({50, 0}));  // three quarters along
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // The slider shows its value through anchors: the handle sits at the value and the fill ends
    // there.
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.75f);
    // The left edge in world units: canvas centre 640, plus 50 along the bar, less half of the
    // 20-wide handle.
    EXPECT_NEAR(handle->GetWorldCorners()[0].x, 640 + 50 - 10, 1e-3f);
    MouseTo(Screen({-60, 30}));  // the drag follows the pointer along the bar, off it too
    // (-60 + 100) / 200 = 0.2. The pointer's y of 30 lies outside the 20-high bar and has no
    // influence.
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
    MouseTo(Screen({-500, 0}));
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
    MouseUp(Screen({-500, 0}));
    // One entry for each change; the release leaves the value as it is and adds none.
    EXPECT_EQ(values, (std::vector<float>{0.75f, 0.2f, 0.f}));
}

// With a range of 0 to 10 on a 200-wide bar, one whole step is 20 pixels.
TEST_F(SliderTest, GrabbingTheHandleDoesNotJumpAndWholeNumbersRound) {
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    slider->SetValue(5);
    // Drops whatever the set-up calls above recorded, so that the final check sees the drag and
    // later calls alone.
    values.clear();
    MouseDown(Screen({5, 0}));  // on the handle, 5 right of its centre
    EXPECT_FLOAT_EQ(slider->value(), 5.f);
    MouseTo(Screen({45, 0}));  // 40 further: 2 steps of 20
    // The 5 pixels between the grab point and the handle's centre are kept during the drag: 45 - 5
    // = 40, and (40 + 100) / 200 * 10 = 7.
    EXPECT_FLOAT_EQ(slider->value(), 7.f);
    MouseUp(Screen({45, 0}));
    // Rounds to 7, which is already the value, so the listener is not called.
    slider->SetValue(7.4f);
    EXPECT_FLOAT_EQ(slider->value(), 7.f);
    // Clamped to the maximum of 10, and silent, which is why values still ends with the 7 of the
    // drag.
    slider->SetValueWithoutNotify(12);
    EXPECT_FLOAT_EQ(slider->value(), 10.f);
    EXPECT_EQ(values, (std::vector<float>{7.f}));
}

TEST_F(ControlsTest, TogglesFlipAndGroupsKeepOneOn) {
    Canvas* canvas = MakeCanvas();
    auto* group = CreateUiObject("Group", &canvas->transform())->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        RectTransform* rt = MakeImage("T" + std::to_string(i), canvas->transform(), {i * 150.f, 0}, {100, 100});
        auto* t = rt->gameObject().AddComponent<Toggle>();
        // The check mark is a child lying over the toggle's centre, just where the clicks land, so
        // the click has to bubble up from it to the toggle.
        t->graphic = MakeImage("Check", *rt, {0, 0}, {20, 20})->gameObject().GetComponent<Image>();
        // Toggle 0 starts on and the others off, without writing to changes.
        t->SetIsOnWithoutNotify(i == 0);
        // i is captured by value, since each listener needs the number of its own toggle. "1+"
        // means that toggle 1 went on, "1-" that it went off.
        t->onValueChanged.AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    // Alone, a toggle flips.
    Click(Screen({150, 0}));
    EXPECT_TRUE(toggles[1]->isOn());
    // Toggle 0 is still on here and gets no "0-": without a group the toggles do not affect each
    // other.
    EXPECT_EQ(changes, (Names{"1+"}));
    // The graphic is shown and hidden through the alpha of its tint, 1 for on and 0 for off.
    EXPECT_FLOAT_EQ(toggles[1]->graphic->tint.a, 1.f);
    Click(Screen({150, 0}));
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_FLOAT_EQ(toggles[1]->graphic->tint.a, 0.f);

    // Toggle 0 is the one that is on when the toggles join, so the group starts with a single
    // active member.
    for (Toggle* t : toggles) t->SetGroup(group);
    changes.clear();
    Click(Screen({300, 0}));
    // The toggle that was on reports going off before the new one reports going on.
    EXPECT_EQ(changes, (Names{"0-", "2+"}));
    // The one that is on stays on without allowSwitchOff ...
    Click(Screen({300, 0}));
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});
    // ... and goes off with it.
    group->allowSwitchOff = true;
    Click(Screen({300, 0}));
    EXPECT_FALSE(group->AnyTogglesOn());
}

// Sets up a view whose content is 600 - 200 = 400 units longer than itself; that difference is the
// scroll range used in the expected values below.
class ScrollRectTest : public UiTest {
protected:
    // A 200 x 200 view over a 600-high column of content pinned to its top.
    ScrollRectTest() {
        Canvas* canvas = MakeCanvas();
        RectTransform* view = MakeImage("View", canvas->transform(), {0, 0}, {200, 200});
        view->gameObject().AddComponent<RectMask2D>();
        // With anchors and pivot on the top edge, anchoredPosition.y is the distance scrolled: 0
        // shows the top, 400 the bottom. The width of 0 is an addition to the view's width, so the
        // content is as wide as the view.
        content = MakeRect("Content", *view, {0, 0}, {0, 600}, {0, 1}, {1, 1}, {0.5f, 1});
        // Centred 100 below the content's top, so it starts in the middle of the view and covers y
        // -75 to 75. A press at 50 or -50 lands on it, one at -90 on the view.
        RectTransform* item = MakeRect("Item", *content, {0, -100}, {150, 150}, {0.5f, 1}, {0.5f, 1});
        item->gameObject().AddComponent<Image>();
        item->gameObject().AddComponent<EventLog>();
        scroll = view->gameObject().AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged.AddListener([this](Vector2 p) { positions.push_back(p); });
        engine.Frame();
    }
    // Presses at from and moves to to in equal steps, leaving the button down so that the test can
    // go on dragging and must release it itself. A to below from drags downwards.
    void DragUp(float from, float to, int steps) {
        MouseDown(Screen({0, from}));
        for (int i = 1; i <= steps; ++i) MouseTo(Screen({0, from + (to - from) * i / steps}));
    }
    ScrollRect* scroll;
    RectTransform* content;
    std::vector<Vector2> positions;
};

TEST_F(ScrollRectTest, ContentFollowsTheDragAndClampsAtItsEnds) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Without inertia the content stays where the drag left it, so positions can be compared
    // exactly after the release.
    scroll->inertia = false;
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
    DragUp(-50, -30, 1);  // past the threshold: the drag starts here
    MouseTo(Screen({0, 70}));
    // Counted from -30, where the drag began, not from the press at -50: 70 - (-30) = 100.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100.f);
    // 1 is the top and 0 the bottom, so 100 of 400 scrolled gives 1 - 100 / 400 = 0.75.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.75f, 1e-4f);
    ASSERT_FALSE(positions.empty());
    EXPECT_NEAR(positions.back().y, 0.75f, 1e-4f);
    MouseTo(Screen({0, 1000}));
    // The pointer has gone 1030 from the drag's start, but the content stops at its end, 400.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 400.f);
    MouseUp(Screen({0, 1000}));
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.f);
    // The item pressed at the start saw no click: the drag took the press.
    EXPECT_EQ(Events(), (Names{"down:Item", "enter:Item", "up:Item", "exit:Item"}));
    scroll->SetVerticalNormalizedPosition(0.5f);
    // (1 - 0.5) * 400 = 200.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200.f);
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackAfterTheRelease) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    DragUp(50, 30, 1);
    MouseTo(Screen({0, -70}));  // 100 down, past the top
    const float stretched = content->anchoredPosition().y;
    // The overshoot of 100 is damped in relation to the view's height of 200: 1 - 1 / 1.275 is
    // about 0.216, which gives about -43.1 instead of -100.
    EXPECT_NEAR(stretched, -(1 - 1 / (100 * 0.55f / 200 + 1)) * 200, 1e-3f);
    MouseUp(Screen({0, -70}));
    engine.RunFrames(60);
    EXPECT_NEAR(content->anchoredPosition().y, 0.f, 0.5f);
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAfterTheRelease) {
    // Unrestricted, so no end of the content stops or pulls back the movement while it coasts.
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    DragUp(-90, -70, 1);
    // Five moves of 20 from -70 to 30 add up to the 100 checked below and keep the content moving
    // up to the release.
    for (int i = 1; i <= 5; ++i) MouseTo(Screen({0, -70.f + 20 * i}));
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100.f);
    EXPECT_GT(scroll->velocity().y, 0.f);
    MouseUp(Screen({0, 30}));
    const float atRelease = content->anchoredPosition().y;
    // The pointer did not move for the release, so the gain past 100 is inertia already at work in
    // that step.
    EXPECT_GT(atRelease, 100.f);
    engine.Frame();
    const float after = content->anchoredPosition().y;
    EXPECT_GT(after, atRelease);
    engine.RunFrames(600);
    // The velocity comes to exactly zero rather than shrinking for ever; the bounds below leave
    // the distance travelled open.
    EXPECT_EQ(scroll->velocity(), Vector2::zero);
    EXPECT_GT(content->anchoredPosition().y, after);
    EXPECT_LT(content->anchoredPosition().y, 2000.f);
}

TEST_F(ControlsTest, InputFieldTakesKeysWhileFocused) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeImage("Field", canvas->transform(), {0, 0}, {200, 40});
    auto* field = rt->gameObject().AddComponent<InputField>();
    auto* label = MakeRect("Text", *rt, {0, 0}, {200, 40})->gameObject().AddComponent<Text>();
    field->textComponent = label;
    field->characterLimit = 3;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&ended](std::string s) { ended.push_back(s); });
    // Press and release go into separate frames, so that each call is a complete key stroke of its
    // own.
    auto key = [this](KeyCode k) {
        engine.input().QueueKey(k, true);
        engine.Frame();
        engine.input().QueueKey(k, false);
        engine.Frame();
    };
    key(KeyCode::H);  // not focused yet
    EXPECT_EQ(field->text(), "");
    Click(Screen({0, 0}));
    EXPECT_TRUE(field->isFocused());
    for (KeyCode k : {KeyCode::H, KeyCode::I, KeyCode::Alpha7, KeyCode::X}) key(k);
    // The limit of 3 drops the X. Letters typed without shift arrive in lower case.
    EXPECT_EQ(field->text(), "hi7");
    key(KeyCode::Backspace);
    // Read from the label rather than the field, to show that an edit reaches the text component.
    EXPECT_EQ(label->text, "hi");
    key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    // Return ended the edit once, with the final text; the earlier key strokes did not raise
    // onEndEdit.
    EXPECT_EQ(ended, (Names{"hi"}));
}

}  // namespace
