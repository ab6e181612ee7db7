/*
 * Checks the swipe row from the finger to the stored index to the position of the models. Touches
 * and mouse taps are queued on the engine's input; SwipeControl turns them into smoothValue and,
 * on release, a whole index in "cv", while slider places the models around that value and the
 * current name lands in "c_dino". The preference store is shared state: an index written from
 * outside moves the row as well. The row glides, so position checks need Settle first, whereas the
 * stored index is checked right after the release.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "LibraryTest.h"
#include "library/SwipeControl.h"
#include "library/slider.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"

namespace {
using platform::Prefs;
using platform::SceneObject;
using platform::TouchPhase;
using platform::Vector2;

// A row of five models (one more tagged "edu") on a 1280 x 720 screen: 320 pixels per item, the
// swipe area is the bottom quarter between 16.5 % and 81.5 % of the width.
class SwipeTest : public library_test::SceneTest {
protected:
    // The row stays inactive until its children, control and slider are connected, so start-up
    // sees the whole row. With withEdu, kamuysaurus is added right after brachiosaurus and
    // therefore sits at child index 3.
    void MakeRow(bool withEdu = false) {
        row = SceneObject::Create("Row");
        row->SetActive(false);
        for (const char* name : {"tyrannosaurus", "triceratops", "brachiosaurus", "giganotosaurus", "dimorphodon"}) {
            auto* child = SceneObject::Create(name);
            child->transform().SetParent(&row->transform(), false);
            if (withEdu && std::string(name) == "brachiosaurus") {
                auto* edu = SceneObject::Create("kamuysaurus");
                edu->SetTag("edu");
                edu->SetActive(false);
                edu->transform().SetParent(&row->transform(), false);
            }
        }
        swipe = row->AddComponent<SwipeControl>();
        rowSlider = row->AddComponent<slider>();
        rowSlider->swipeCtrl = swipe;
        rowSlider->minXPos = 0;
        rowSlider->maxXPos = 4;  // one world unit between neighbours
        row->SetActive(true);
        Frames(1);
    }
    // At 60 frames a second, 240 frames are four seconds, enough for a glide to end within the
    // 1e-3 the tests allow.
    void Settle(int frames = 240) { Frames(frames); }
    // A one-finger drag from x0 to x1 at the height of the swipe area, `steps` frames of movement,
    // then `hold` frames without movement before lifting the finger.
    void Drag(float x0, float x1, int steps, int hold = 0) {
        // A height of 100 is inside the bottom quarter, which ends at 180 of 720. One event is
        // sent per frame, so the steps set the speed: 128 pixels in 3 steps is about 43 a frame,
        // in 40 steps 3.2.
        const float y = 100;
        engine.input().QueueTouch(0, TouchPhase::Began, Vector2(x0, y));
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            engine.input().QueueTouch(0, TouchPhase::Moved, Vector2(x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps), y));
            Frames(1);
        }
        Frames(hold);
        engine.input().QueueTouch(0, TouchPhase::Ended, Vector2(x1, y));
        Frames(1);
    }
    float ModelX(const char* name) { return SceneObject::Find(std::string("/Row/") + name)->transform().position().x; }

    SceneObject* row = nullptr;
    SwipeControl* swipe = nullptr;
    slider* rowSlider = nullptr;
};

TEST_F(SwipeTest, TheRowStartsOnTheStoredItemAndNamesIt) {
    Prefs::SetInt("cv", 2);
    MakeRow();
    EXPECT_GT(swipe->smoothValue, 3.95f) << "the row starts on the last model";
    EXPECT_EQ(swipe->maxValue, 4);
    EXPECT_FLOAT_EQ(swipe->partWidth, 320);
    Settle();
    EXPECT_NEAR(swipe->smoothValue, 2, 1e-3);
    EXPECT_EQ(Prefs::GetString("c_dino"), "brachiosaurus");
    // Models stand at their index minus smoothValue: with 2 in the middle, index 1 is at -1 and
    // index 3 at 1.
    EXPECT_NEAR(ModelX("brachiosaurus"), 0, 1e-3);
    EXPECT_NEAR(ModelX("triceratops"), -1, 1e-3);
    EXPECT_NEAR(ModelX("giganotosaurus"), 1, 1e-3);
    EXPECT_NEAR(SceneObject::Find("/Row/brachiosaurus")->transform().localPosition().y, 0.15f, 1e-3) << "the current one is lifted";
    EXPECT_NEAR(SceneObject::Find("/Row/tyrannosaurus")->transform().localPosition().y, 0, 1e-3);
}

TEST_F(SwipeTest, StartingPlaceFollowsTheStore) {
    struct Case {
        const char* what;
        std::optional<int> cv;
        const char* cDino;
        int expected;
    };
    const std::vector<Case> cases = {
        {"nothing stored: the start value, within the row", std::nullopt, "", 4},
        {"the first dinosaur stored is the first, not the start value", 0, "tyrannosaurus", 0},
        {"an index of a hidden object (-1) is brought into the row", -1, "", 0},
        {"an index beyond the row", 9, "", 4},
        {"the current dinosaur wins over a stale index", 0, "giganotosaurus", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old row goes, and a frame passes, before the store is cleared; otherwise it could
        // still write "cv" or "c_dino" into the new case, and Find could return the old row.
        if (row) platform::Destroy(row);
        Frames(1);
        row = nullptr;
        Prefs::DeleteAll();
        if (c.cv) Prefs::SetInt("cv", *c.cv);
        if (*c.cDino) Prefs::SetString("c_dino", c.cDino);
        MakeRow();
        Frames(1);
        EXPECT_EQ(Prefs::GetInt("cv"), c.expected);
        EXPECT_EQ(swipe->currentValue, c.expected);
        EXPECT_EQ(Prefs::GetString("c_dino"), SceneObject::Find("Row")->children()[static_cast<std::size_t>(c.expected)]->name());
    }
}

TEST_F(SwipeTest, EducationalModelsJoinOnlyInEducationalMode) {
    MakeRow(true);
    // The row has six children here, but the one tagged "edu" is left out of obj, so the indices
    // of the later models do not shift.
    EXPECT_EQ(rowSlider->obj.size(), 5u);
    EXPECT_FALSE(row->FindChild("kamuysaurus")->activeSelf()) << "skipped, neither shown nor hidden";
    platform::Destroy(row);
    Frames(1);
    Prefs::SetString("card_type", "edu");
    MakeRow(true);
    ASSERT_EQ(rowSlider->obj.size(), 6u);
    EXPECT_EQ(rowSlider->obj[3]->gameObject().name(), "kamuysaurus");
    EXPECT_TRUE(row->FindChild("kamuysaurus")->activeSelf());
}

TEST_F(SwipeTest, ReleasedDragsKeepOrChangeTheItemByTheirProjectedPosition) {
    struct Case {
        const char* what;
        float pixels;  // leftwards: towards the next item
        int steps, hold;
        int expected;
    };
    // At 320 pixels an item, 48 is 0.15, 128 is 0.4 and 192 is 0.6. From item 2 the slow drags end
    // at 2.15, 2.4 and 2.6, which round to 2, 2 and 3. Ten still frames let the speed die away;
    // without them, 0.4 items in three frames carries on past 2.5.
    const std::vector<Case> cases = {
        {"slow drag of 0.15 items snaps back", 48, 30, 10, 2},
        {"slow drag of 0.4 items stays short of the midpoint", 128, 40, 10, 2},
        {"slow drag past the midpoint", 192, 40, 10, 3},
        {"fast flick of 0.4 items is projected past the midpoint", 128, 3, 0, 3},
        {"fast flick the other way", -128, 3, 0, 1},
    };
    Prefs::SetInt("cv", 2);
    MakeRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetInt("cv", 2);
        Settle();
        ASSERT_NEAR(swipe->smoothValue, 2, 1e-3);
        Drag(640, 640 - c.pixels, c.steps, c.hold);
        EXPECT_EQ(Prefs::GetInt("cv"), c.expected);
        Settle();
        EXPECT_NEAR(swipe->smoothValue, static_cast<float>(c.expected), 1e-3);
    }
}

TEST_F(SwipeTest, DraggingPastEitherEndStopsJustBeyondItAndGlidesBack) {
    MakeRow();
    for (int end : {4, 0}) {
        SCOPED_TRACE(end);
        Prefs::SetInt("cv", end);
        Settle();
        const float dir = end == 4 ? 1.f : -1.f;  // +1: leftwards drag, towards items after the last
        engine.input().QueueTouch(0, TouchPhase::Began, Vector2(640, 100));
        Frames(1);
        // Twenty moves of 32 pixels ask for 640 pixels, two whole items past the end, yet
        // smoothValue may go no further than 0.12 beyond it: 4.12 or -0.12.
        for (int i = 1; i <= 20; ++i) {
            engine.input().QueueTouch(0, TouchPhase::Moved, Vector2(640 - dir * 32.f * static_cast<float>(i), 100));
            Frames(1);
        }
        EXPECT_NEAR(swipe->smoothValue, static_cast<float>(end) + dir * 0.12f, 1e-4);
        engine.input().QueueTouch(0, TouchPhase::Ended, Vector2(640 - dir * 640, 100));
        Frames(1);
        EXPECT_EQ(Prefs::GetInt("cv"), end) << "no wrap: the end item stays";
        Settle();
        EXPECT_NEAR(swipe->smoothValue, static_cast<float>(end), 1e-3);
    }
}

TEST_F(SwipeTest, InputOutsideTheAreaAndWhileDisabledMovesNothing) {
    Prefs::SetInt("cv", 2);
    MakeRow();
    Settle();
    // This drag of 340 pixels is about 1.06 items and moves 2 to 3, which shows that input works
    // before the ignored touches follow.
    Drag(640, 300, 5);
    engine.input().QueueTouch(0, TouchPhase::Began, Vector2(640, 400));  // above the bottom quarter
    Frames(1);
    engine.input().QueueTouch(0, TouchPhase::Moved, Vector2(100, 400));
    Frames(1);
    engine.input().QueueTouch(0, TouchPhase::Ended, Vector2(100, 400));
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("cv"), 3) << "only the first drag counted";
    swipe->controlEnabled = false;
    Settle();
    Drag(640, 300, 5);
    EXPECT_EQ(Prefs::GetInt("cv"), 3);
}

TEST_F(SwipeTest, AnotherWriterOfTheIndexMovesTheRowAndTheName) {
    Prefs::SetInt("cv", 1);
    MakeRow();
    Settle();
    Prefs::SetInt("cv", 4);
    Frames(1);
    EXPECT_EQ(Prefs::GetString("c_dino"), "dimorphodon");
    Settle();
    EXPECT_NEAR(ModelX("dimorphodon"), 0, 1e-3);
}

TEST_F(SwipeTest, MouseTapsOnTheEdgesStepOneItemWhenAllowed) {
    auto* obj = SceneObject::Create("Swipe");
    auto* s = obj->AddComponent<SwipeControl>();
    // There are no models to count here, so the range and the item width are given by hand, and
    // they and "cv" are set before Setup runs.
    s->skipAutoSetup = true;
    s->maxValue = 3;
    s->partWidth = 100;
    Prefs::SetInt("cv", 1);
    s->Setup();
    // Press and release are seen in separate frames at the same spot, so this is a tap and not a
    // drag. The area runs from about 211 to 1043 of 1280 and splits at 627, with 1000 to the right
    // of that and 300 to the left.
    const auto tap = [&](float x) {
        engine.input().QueueMouseMove(Vector2(x, 100));
        engine.input().QueueMouseButton(0, true);
        Frames(1);
        engine.input().QueueMouseButton(0, false);
        Frames(1);
    };
    tap(1000);  // right half of the area
    EXPECT_EQ(Prefs::GetInt("cv"), 2);
    tap(1000);
    tap(1000);
    EXPECT_EQ(Prefs::GetInt("cv"), 3) << "clamped at the last item";
    tap(300);
    EXPECT_EQ(Prefs::GetInt("cv"), 2);
    s->clickEdgeToSwitch = false;
    tap(300);
    EXPECT_EQ(Prefs::GetInt("cv"), 2);
}

TEST(SwipeHelpers, RoundingMeanAndEdgeRects) {
    // Halves go to the even neighbour, as 2.5 to 2 and 3.5 to 4; adding 0.5 and truncating would
    // give 3 for 2.5.
    EXPECT_EQ(SwipeControl::RoundToEven(2.5f), 2);
    EXPECT_EQ(SwipeControl::RoundToEven(3.5f), 4);
    EXPECT_EQ(SwipeControl::RoundToEven(-0.5f), 0);
    EXPECT_EQ(SwipeControl::RoundToEven(2.51f), 3);
    EXPECT_FLOAT_EQ(SwipeControl::GetAvgValue(std::array<float, 5>{1, 2, 3, 4, 5}), 3);
    SwipeControl s;
    s.CalculateEdgeRectsFromMouseRect(platform::Rect(10, 20, 100, 30));
    EXPECT_EQ(s.leftEdgeRectForClickSwitch, platform::Rect(10, 20, 50, 30));
    EXPECT_EQ(s.rightEdgeRectForClickSwitch, platform::Rect(60, 20, 50, 30));
}

}  // namespace
