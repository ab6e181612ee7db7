/*
 * Checks which element receives each pointer event, and in what order, for mouse, touch, scrolling
 * and scripted taps. Elements carry an EventLog or DragLog component that appends "event:name" to
 * the shared Events() list, and each test compares that whole list. Where a press is also the
 * pointer's first arrival on an element, "down" is logged before "enter"; tests that want "enter"
 * first move the mouse there beforehand.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

using namespace platform;
using ui_test::DragLog;
using ui_test::EventLog;
using ui_test::Events;
using ui_test::UiTest;

namespace {

using Names = std::vector<std::string>;

class EventSystemTest : public UiTest {
protected:
    EventSystemTest() : canvas(MakeCanvas()) {}

    // Makes an element that can be hit, through its image, and that logs what it receives. Plain
    // MakeImage elements can be hit too but log nothing.
    RectTransform* Logged(const std::string& name, Transform& parent, Vector2 pos, Vector2 size) {
        RectTransform* rt = MakeImage(name, parent, pos, size);
        rt->gameObject().AddComponent<EventLog>();
        return rt;
    }

    // Puts the touch in the input queue and no more; the test must run engine.Frame() for it to be
    // delivered.
    void Touch(int finger, TouchPhase phase, Vector2 p) { engine.input().QueueTouch(finger, phase, p); }

    Canvas* canvas;
};

// Press and release are at different points, 10 and 20, yet both on A: the element decides whether
// it is a click, not the position.
TEST_F(EventSystemTest, PressAndReleaseOnTheSameElementClick) {
    Logged("A", canvas->transform(), {0, 0}, {100, 100});
    MouseTo(Screen({0, 0}));
    MouseDown(Screen({10, 0}));
    MouseUp(Screen({20, 0}));
    EXPECT_EQ(Events(), (Names{"enter:A", "down:A", "up:A", "click:A"}));
}

TEST_F(EventSystemTest, ReleaseOverAnotherElementGoesToThePressedOneWithoutAClick) {
    Logged("A", canvas->transform(), {-100, 0}, {100, 100});
    Logged("B", canvas->transform(), {100, 0}, {100, 100});
    MouseTo(Screen({-100, 0}));
    MouseDown(Screen({-100, 0}));
    MouseTo(Screen({100, 0}));
    MouseUp(Screen({100, 0}));
    // B gets enter but no up, because the release belongs to the element that was pressed.
    EXPECT_EQ(Events(), (Names{"enter:A", "down:A", "exit:A", "enter:B", "up:A"}));
}

// Item does not handle drags, so the drag goes to its parent List, while the press had gone to
// Item.
TEST_F(EventSystemTest, DragStartsPastTheThresholdAndTakesThePressAway) {
    RectTransform* list = MakeImage("List", canvas->transform(), {0, 0}, {400, 400});
    auto* drag = list->gameObject().AddComponent<DragLog>();
    Logged("Item", *list, {0, 0}, {300, 300});
    MouseTo(Screen({0, 0}));
    MouseDown(Screen({0, 0}));
    MouseTo(Screen({6, 0}));  // under the 10-pixel threshold
    EXPECT_EQ(Events(), (Names{"enter:Item", "down:Item"}));
    // Passing the threshold sends three events in one step: the drag begins on List, Item is
    // released early, and the first drag follows.
    MouseTo(Screen({0, 30}));
    MouseTo(Screen({0, 40}));
    MouseUp(Screen({0, 40}));
    // Item has a single "up", from when the drag began. The real release gives List its endDrag
    // and gives Item neither a second up nor a click.
    EXPECT_EQ(Events(), (Names{"enter:Item", "down:Item", "beginDrag:List", "up:Item", "drag:List", "drag:List",
                               "endDrag:List"}));
    EXPECT_EQ(drag->lastPosition, Screen({0, 40}));
    // The next press and release click again.
    Events().clear();
    Click(Screen({0, 40}));
    EXPECT_EQ(Events(), (Names{"down:Item", "up:Item", "click:Item"}));
}

// A pointer over a child counts as over its parent too. P is therefore entered once, after A1, and
// left once at the end, while moves between its children do not disturb it.
TEST_F(EventSystemTest, EnterAndExitFollowTheHierarchy) {
    RectTransform* p = Logged("P", canvas->transform(), {0, 0}, {300, 100});
    Logged("A1", *p, {-100, 0}, {80, 80});
    Logged("A2", *p, {100, 0}, {80, 80});
    MouseTo(Screen({-100, 0}));
    MouseTo(Screen({100, 0}));
    MouseTo(Screen({0, 0}));  // between the children, still on the parent
    MouseTo(Screen({0, 300}));
    EXPECT_EQ(Events(), (Names{"enter:A1", "enter:P", "exit:A1", "enter:A2", "exit:A2", "exit:P"}));
}

// The hit lands on Leaf, which has no handler, and all four events are passed up to its parent.
TEST_F(EventSystemTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    RectTransform* handler = Logged("Handler", canvas->transform(), {0, 0}, {200, 200});
    MakeImage("Leaf", *handler, {0, 0}, {50, 50});
    MouseTo(Screen({0, 0}));
    Click(Screen({0, 0}));
    EXPECT_EQ(Events(), (Names{"enter:Handler", "down:Handler", "up:Handler", "click:Handler"}));
}

TEST_F(EventSystemTest, ElementsDeactivatedWhilePressedGetNothing) {
    RectTransform* a = Logged("A", canvas->transform(), {0, 0}, {100, 100});
    MouseDown(Screen({0, 0}));
    a->gameObject().SetActive(false);
    MouseUp(Screen({0, 0}));
    // After the deactivation there is no up, click or exit, although A had received the press.
    EXPECT_EQ(Events(), (Names{"down:A", "enter:A"}));
}

TEST_F(EventSystemTest, EachFingerIsAPointerOfItsOwn) {
    Logged("A", canvas->transform(), {-200, 0}, {100, 100});
    Logged("B", canvas->transform(), {200, 0}, {100, 100});
    EventSystem* es = EventSystem::current();
    Touch(0, TouchPhase::Began, Screen({-200, 0}));
    // A frame between the two touches fixes the order of their entries in the log.
    engine.Frame();
    Touch(1, TouchPhase::Began, Screen({200, 0}));
    engine.Frame();
    EXPECT_TRUE(es->IsPointerOverGameObject(0));
    EXPECT_TRUE(es->IsPointerOverGameObject(1));
    // Without an id the question is not tied to one finger; it turns false once both are gone, as
    // the last check shows.
    EXPECT_TRUE(es->IsPointerOverGameObject());
    Touch(0, TouchPhase::Ended, Screen({-200, 0}));
    engine.Frame();
    // A lifted finger is no longer over anything, even though it ended on A. That is also why
    // "exit:A" follows the click.
    EXPECT_FALSE(es->IsPointerOverGameObject(0));
    Touch(1, TouchPhase::Moved, Screen({0, 0}));  // slides off B, then lifts elsewhere
    engine.Frame();
    Touch(1, TouchPhase::Ended, Screen({0, 0}));
    engine.Frame();
    // B gets its up from finger 1 but no click, since that finger had left B before lifting.
    EXPECT_EQ(Events(), (Names{"enter:A", "down:A", "enter:B", "down:B", "up:A", "click:A", "exit:A", "exit:B", "up:B"}));
    EXPECT_FALSE(es->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, PointerOverUiFollowsTheMouse) {
    Logged("A", canvas->transform(), {0, 0}, {100, 100});
    EventSystem* fallback = EventSystem::current();
    ASSERT_NE(fallback, nullptr);
    MouseTo(Screen({0, 0}));
    EXPECT_TRUE(fallback->IsPointerOverGameObject());
    // The left mouse button's id gives the same answer as asking without an id.
    EXPECT_TRUE(fallback->IsPointerOverGameObject(EventSystem::kMouseLeftId));
    // A hand-made event needs just a position to ask what lies under a point; the query sends no
    // events to the elements.
    PointerEventData probe(fallback);
    probe.position = Screen({0, 0});
    std::vector<RaycastResult> results;
    fallback->RaycastAll(probe, results);
    // ASSERT stops the test here on an empty result, before results[0] is read.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].gameObject->name(), "A");
    MouseTo(Screen({300, 0}));
    EXPECT_FALSE(fallback->IsPointerOverGameObject());

    // A scene's own event system takes over.
    auto* own = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), own);
    // Moves the mouse again so that the new system has handled a pointer before it is asked about
    // one.
    MouseTo(Screen({0, 0}));
    EXPECT_TRUE(own->IsPointerOverGameObject());
    Destroy(&own->gameObject());
    // Destroy waits for the end of the frame, so the fallback returns after this call, not before.
    engine.Frame();
    EXPECT_EQ(EventSystem::current(), fallback);
}

TEST_F(EventSystemTest, ScrollGoesToTheScrollHandlerUnderThePointer) {
    RectTransform* list = MakeImage("List", canvas->transform(), {0, 0}, {400, 400});
    auto* log = list->gameObject().AddComponent<DragLog>();
    MakeImage("Row", *list, {0, 0}, {100, 100});
    Vector2 wheel(0, -3);
    // The source is static and refers to the local wheel, so it must be reset before this test
    // returns.
    EventSystem::scrollDeltaSource = [&wheel] { return wheel; };
    MouseTo(Screen({0, 0}));
    EventSystem::scrollDeltaSource = nullptr;
    // A second step without a source: the log still holds one scroll entry, passed up from Row to
    // List.
    MouseTo(Screen({0, 0}));
    EXPECT_EQ(Events(), (Names{"scroll:List"}));
    EXPECT_EQ(log->lastScroll, wheel);
}

TEST_F(EventSystemTest, ScriptedTapsAimAtTheCentreOfAnElement) {
    RectTransform* a = Logged("A", canvas->transform(), {300, -200}, {60, 40});
    ScriptRunner runner(engine);
    runner.Load(nlohmann::json::parse(R"([{"tap": "/Canvas/A"}, {"wait_frames": 1}])"));
    while (runner.BeforeFrame()) engine.Frame();
    // The tap brings pointer and press together, hence down before enter.
    EXPECT_EQ(Events(), (Names{"down:A", "enter:A", "up:A", "click:A"}));
    EXPECT_EQ(*ScriptRunner::screenPointOf(a->gameObject()), Screen({300, -200}));
}

}  // namespace
