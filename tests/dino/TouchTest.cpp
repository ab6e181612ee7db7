/*
 * Plays scripted touches, wheel turns and button calls to the components that turn, scale, tip and
 * move an object, and reads the outcome from its transform. The base fixture loads a scene by name
 * before it creates the camera and the dinosaur, because the flags of Rottttt depend on the scene.
 * A helper plays a gesture from first contact to lift, with a frame per step. The derived fixtures
 * reuse this setup in the scene "other", where Rottttt stays idle and other components can be
 * tried on a fresh object. The drive flag is static, so it is cleared before and after each test.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "dino/ObjSclPanCtrlr.h"
#include "dino/RotationControl.h"
#include "dino/Rottttt.h"
#include "dino/Zoom.h"
#include "dino/ZoomControl.h"
#include "dino/btn_Rot90.h"
#include "dino/btn_drive.h"
#include "library/SwipeControl.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/SceneFixture.h"

namespace {
namespace fs = std::filesystem;
using platform::SceneObject;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;

// The scenes the manipulation checks by name, empty.
void WriteScenes() {
    const fs::path scenes = kestrel_test::RunFolders::Content() / "scenes";
    fs::create_directories(scenes);
    // The stream is a temporary that closes at the end of the statement, so each file is complete
    // on disk before the next step.
    auto write = [](const fs::path& p, const std::string& s) { std::ofstream(p) << s; };
    write(scenes / "index.json", R"({"scenes": ["dino_libs", "dino_ARVR_EasyAR", "other"]})");
    for (const char* s : {"dino_libs", "dino_ARVR_EasyAR", "other"}) write(scenes / (std::string(s) + ".json"), R"({"objects": []})");
}

// Registered during static initialisation, ahead of the test run, so that the scene files exist
// when the first fixture loads the index.
[[maybe_unused]] ::testing::Environment* const kRun =
    kestrel_test::RunFolders::Register(kestrel_test::RunFolderOptions("dino-library").Prepare(WriteScenes));

// 1280 x 720; in the library, touches count above y 144 and left of x 928.
class TouchTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    explicit TouchTest(const char* scene = "dino_libs") : SceneFixture(1.f / 60.f) {
        btn_drive::onDrive = false;
        LoadIndex();
        engine.scenes().LoadScene(scene);
        // The scene comes first and gets a frame of its own, so that the objects below are created
        // in it and Rottttt starts under its name.
        engine.Frame();
        auto* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<platform::Camera>();
        cam->transform().SetPosition(Vector3(0, 0, -10));
        dino = SceneObject::Create("dino");
        dino->SetTag("selected");
        // The component is added while the object is inactive. The object is then switched on and
        // given a frame, so a test begins with a component that has already started.
        dino->SetActive(false);
        rot = dino->AddComponent<Rottttt>();
        dino->SetActive(true);
        engine.Frame();
    }
    ~TouchTest() override { btn_drive::onDrive = false; }
    // Plays one gesture, with one from-to pair per finger and the index as finger id. The moves
    // are evenly spaced and the last lands on the end point: 400 to 440 in 10 steps is 4 pixels a
    // frame. With steps = 1 the whole way is covered in a single frame.
    void Touches(const std::vector<std::pair<Vector2, Vector2>>& fromTo, int steps = 10) {
        for (std::size_t f = 0; f < fromTo.size(); ++f) engine.input().QueueTouch(static_cast<int>(f), TouchPhase::Began, fromTo[f].first);
        engine.Frame();
        for (int s = 1; s <= steps; ++s) {
            for (std::size_t f = 0; f < fromTo.size(); ++f) {
                const Vector2 p = fromTo[f].first + (fromTo[f].second - fromTo[f].first) * (static_cast<float>(s) / static_cast<float>(steps));
                engine.input().QueueTouch(static_cast<int>(f), TouchPhase::Moved, p);
            }
            engine.Frame();
        }
        for (std::size_t f = 0; f < fromTo.size(); ++f) engine.input().QueueTouch(static_cast<int>(f), TouchPhase::Ended, fromTo[f].second);
        // The first frame delivers the lift and the second runs with no new event, so the next
        // gesture does not run into this one.
        engine.Frame();
        engine.Frame();
    }
    // The angle is read in the range from 0 to 360, so a turn of -40 degrees shows as 320.
    float Yaw() { return dino->transform().eulerAngles().y; }
    // Reads x alone, which stands for the whole scale only while the three axes are equal; the
    // pinch test checks that they are.
    float Scale() { return dino->transform().localScale().x; }
    void SetScale(float s) { dino->transform().SetLocalScale(Vector3(s, s, s)); }

    SceneObject* dino = nullptr;
    Rottttt* rot = nullptr;
};

TEST_F(TouchTest, OneFingerTurnsAboutTheVerticalAxis) {
    ASSERT_TRUE(rot->libs);
    Touches({{Vector2(400, 400), Vector2(440, 400)}});
    EXPECT_NEAR(Yaw(), 320, 1e-2) << "40 pixels to the right turn it 40 degrees to the left";
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(TouchTest, PinchScalesWithinTheLimits) {
    struct Case {
        float start, spread;  // spread > 0: the fingers move apart
        float expected;
    };
    // The scale changes by 0.01 per pixel of spread and is held between 1 and 2.5. From 1, 60
    // pixels give 1.6; from 2, -150 pixels would give 0.5 and stop at 1; from 1, 400 pixels would
    // give 5 and stop at 2.5.
    const std::vector<Case> cases = {
        {1, 60, 1.6f}, {2.5f, 80, 2.5f}, {2, -150, 1}, {1.5f, -20, 1.3f}, {1, 400, 2.5f},
    };
    // With twist and pan off, the pinch is the only two-finger action left to affect the result.
    rot->twist = false;
    rot->pan = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SetScale(c.start);
        // Each finger takes half of the spread, so the midpoint stays at (500, 400).
        const float h = c.spread / 2;
        Touches({{Vector2(400, 400), Vector2(400 - h, 400)}, {Vector2(600, 400), Vector2(600 + h, 400)}});
        EXPECT_NEAR(Scale(), c.expected, 1e-3);
        EXPECT_EQ(dino->transform().localScale(), Vector3(Scale(), Scale(), Scale()));
    }
}

TEST_F(TouchTest, TwistTurnsAboutTheWorldVerticalAndTwoFingersMoveIt) {
    // The tilt is what makes the test meaningful: on an upright object the world's vertical and
    // its own are the same axis.
    dino->transform().SetRotation(platform::Quaternion::Euler(Vector3(-30, 0, 0)));  // tipped over, as on a card
    const Vector3 before = dino->transform().position();
    // The fingers turn a quarter turn anticlockwise about their midpoint (500, 400).
    engine.input().QueueTouch(0, TouchPhase::Began, Vector2(400, 400));
    engine.input().QueueTouch(1, TouchPhase::Began, Vector2(600, 400));
    engine.Frame();
    // Nine steps of 10 degrees each. The fingers stay 200 pixels apart and their midpoint does not
    // move, so neither scale nor position may change.
    for (int s = 1; s <= 9; ++s) {
        const float a = 3.14159265f * 0.5f * static_cast<float>(s) / 9.f;
        engine.input().QueueTouch(0, TouchPhase::Moved, Vector2(500 - 100 * std::cos(a), 400 - 100 * std::sin(a)));
        engine.input().QueueTouch(1, TouchPhase::Moved, Vector2(500 + 100 * std::cos(a), 400 + 100 * std::sin(a)));
        engine.Frame();
    }
    const Vector3 up = dino->transform().rotation() * Vector3(0, 1, 0);
    // The start pose turned by -90 degrees about the world's vertical. A turn about the object's
    // own vertical would leave its up vector where it was, so comparing up vectors tells the two
    // apart.
    const Vector3 expectedUp = platform::Quaternion::Euler(Vector3(-30, -90, 0)) * Vector3(0, 1, 0);
    EXPECT_LT((up - expectedUp).magnitude(), 0.02f) << "turned a quarter about world y";
    EXPECT_NEAR(Scale(), 1, 1e-3);
    EXPECT_LT((dino->transform().position() - before).magnitude(), 1e-3f);
    // Both fingers 100 pixels up: the dinosaur follows at its depth.
    for (int s = 1; s <= 5; ++s) {
        // The fingers were not lifted and go on from where the twist ended, at (500, 300) and
        // (500, 500). Five steps of 20 pixels move both by 100 with their distance unchanged, so
        // this is a pure pan.
        engine.input().QueueTouch(0, TouchPhase::Moved, Vector2(500, 300 + 20.f * static_cast<float>(s)));
        engine.input().QueueTouch(1, TouchPhase::Moved, Vector2(500, 500 + 20.f * static_cast<float>(s)));
        engine.Frame();
    }
    platform::Camera* cam = platform::Camera::main();
    // Compared on the screen, because how far 100 pixels reach in the world depends on the
    // distance from the camera.
    const Vector3 screen = cam->WorldToScreenPoint(dino->transform().position());
    const Vector3 screenBefore = cam->WorldToScreenPoint(before);
    EXPECT_NEAR(screen.y - screenBefore.y, 100, 0.5f);
    EXPECT_NEAR(screen.x - screenBefore.x, 0, 0.5f);
}

TEST_F(TouchTest, NothingHappensOutsideItsRules) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::pair<Vector2, Vector2>> touches;
    };
    // Each touch case breaks one rule and keeps the others: the touch at y 100 is left of x 928,
    // and the one at x 1000 is above y 144. The three-finger case moves far enough that a pair of
    // fingers alone would scale.
    const std::vector<Case> cases = {
        {"not the selected dinosaur", [&] { dino->SetTag("Untagged"); }, {{Vector2(400, 400), Vector2(440, 400)}}},
        {"drive mode", [&] { btn_drive::onDrive = true; }, {{Vector2(400, 400), Vector2(440, 400)}}},
        {"bottom fifth of the screen", [] {}, {{Vector2(400, 100), Vector2(440, 100)}}},
        {"right 27.5 % of the screen", [] {}, {{Vector2(1000, 400), Vector2(1040, 400)}}},
        {"three fingers", [] {}, {{Vector2(400, 400), Vector2(300, 400)}, {Vector2(600, 400), Vector2(700, 400)}, {Vector2(500, 300), Vector2(500, 200)}}},
        {"pinch disabled", [&] { rot->zmble = false; }, {{Vector2(400, 400), Vector2(300, 400)}, {Vector2(600, 400), Vector2(700, 400)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a case may have changed is put back before its own setUp runs. In the other
        // order the reset would undo the condition under test.
        dino->SetTag("selected");
        btn_drive::onDrive = false;
        rot->zmble = true;
        dino->transform().SetRotation(platform::Quaternion());
        SetScale(1);
        c.setUp();
        Touches(c.touches);
        EXPECT_NEAR(Yaw(), 0, 1e-3);
        EXPECT_FLOAT_EQ(Scale(), 1);
    }
}

TEST_F(TouchTest, AGestureThatStartsOverAButtonLeavesTheDinosaurAlone) {
    auto* canvas = platform::CreateUiObject("Canvas")->AddComponent<platform::Canvas>();
    SceneObject* b = platform::CreateUiObject("Button", &canvas->transform());
    // The cast relies on CreateUiObject giving its objects a RectTransform.
    auto* r = static_cast<platform::RectTransform*>(&b->transform());
    r->SetAnchoredPosition({0, 0});
    r->SetSizeDelta({200, 200});
    b->AddComponent<platform::Image>();  // centred: (540..740, 260..460)
    engine.Frame();
    // This touch begins inside the button and moves as far as 700, still over it. The next one
    // begins at x 300, left of the button's edge at 540.
    Touches({{Vector2(640, 360), Vector2(700, 360)}});
    EXPECT_NEAR(Yaw(), 0, 1e-3);
    Touches({{Vector2(300, 360), Vector2(340, 360)}});
    EXPECT_NEAR(Yaw(), 320, 1e-2) << "beside the button it turns";
}

TEST_F(TouchTest, EnlargingSlidesTheSwipeBarAwayAndShrinkingBringsItBack) {
    auto* bar = SceneObject::Create("Row");
    bar->transform().SetLocalPosition(Vector3(0, -3.97f, 0));
    auto* swipe = bar->AddComponent<SwipeControl>();
    swipe->skipAutoSetup = true;
    rot->slider = swipe;
    // Twist and pan are off so that only the scale drives the bar.
    rot->twist = rot->pan = false;
    // Each finger moves 25 pixels outwards, so the spread of 50 adds 0.5 to the scale.
    Touches({{Vector2(400, 400), Vector2(375, 400)}, {Vector2(600, 400), Vector2(625, 400)}});  // to 1.5
    ASSERT_NEAR(Scale(), 1.5f, 1e-3);
    // 240 frames of 1/60 second give the bar four seconds to settle within a hundredth of its
    // goal. While it is away its own control must be off, and it must be on again after the
    // return.
    for (int i = 0; i < 240; ++i) engine.Frame();
    EXPECT_NEAR(bar->transform().localPosition().y, -6, 1e-2);
    EXPECT_FALSE(swipe->controlEnabled);
    // Starts at the points where the last gesture ended, so the spread of -50 takes the scale from
    // 1.5 back to 1.
    Touches({{Vector2(375, 400), Vector2(400, 400)}, {Vector2(625, 400), Vector2(600, 400)}});  // back to 1
    for (int i = 0; i < 240; ++i) engine.Frame();
    EXPECT_NEAR(bar->transform().localPosition().y, -3.97f, 1e-2);
    EXPECT_TRUE(swipe->controlEnabled);
}

TEST_F(TouchTest, TheWheelScalesWithinTheLimits) {
    // The pointer's place decides whether the wheel counts, so it is put in the free area first.
    engine.input().QueueMouseMove(Vector2(400, 400));
    // A wheel unit is worth 0.1: 3 lead to 1.3, and 30 more would lead to 4.3 but stop at 2.5.
    // Turning back by 4 then gives 2.1, counted from the limit and not from the overshoot.
    for (float wheel : {3.f, 30.f}) {
        engine.input().QueueScroll(Vector2(0, wheel));
        engine.Frame();
    }
    EXPECT_NEAR(Scale(), 2.5f, 1e-3);
    engine.input().QueueScroll(Vector2(0, -4));
    engine.Frame();
    EXPECT_NEAR(Scale(), 2.1f, 1e-3);
    // x 1100 lies beyond 928, so the same turn of -4 that worked before must now leave the scale
    // at 2.1.
    engine.input().QueueMouseMove(Vector2(1100, 400));  // over the information panel
    engine.input().QueueScroll(Vector2(0, -4));
    engine.Frame();
    EXPECT_NEAR(Scale(), 2.1f, 1e-3);
}

class TouchOtherSceneTest : public TouchTest {
protected:
    TouchOtherSceneTest() : TouchTest("other") {}
};

TEST_F(TouchOtherSceneTest, OutsideTheCardAndLibraryScenesNothingTurns) {
    // All three flags have to be off here. The swipe is the one that turns the dinosaur by 40
    // degrees in the library scene.
    EXPECT_FALSE(rot->libs || rot->arvr || rot->rt_zm);
    Touches({{Vector2(400, 400), Vector2(440, 400)}});
    EXPECT_NEAR(Yaw(), 0, 1e-3);
}

// The smaller gesture components on one object each.
class GestureTest : public TouchTest {
protected:
    GestureTest() : TouchTest("other") {}
    // Each call creates a new object and points target at it. Earlier ones stay in the scene and
    // may react to later touches, but the checks read the newest only.
    template <class T>
    T* Make() {
        target = SceneObject::Create("target");
        return target->AddComponent<T>();
    }
    SceneObject* target = nullptr;
};

TEST_F(GestureTest, PanControllerTurnsTiltsScalesAndMoves) {
    auto* c = Make<ObjSclPanCtrlr>();
    c->cam = platform::Camera::main();
    c->minScl = 0.5f;
    c->maxScl = 3;
    engine.Frame();
    // The movement comes in a single step because turns about two axes do not commute: split into
    // steps, it would end in a slightly different pose.
    Touches({{Vector2(400, 400), Vector2(420, 410)}}, 1);
    // In the product the right-hand turn is applied first, so the object turns about its vertical
    // and is then tilted about the world's x axis.
    const platform::Quaternion expected =
        platform::Quaternion::AngleAxis(10, Vector3(1, 0, 0)) * platform::Quaternion::AngleAxis(-20, Vector3(0, 1, 0));
    EXPECT_LT(platform::Quaternion::Angle(target->transform().rotation(), expected), 0.05f)
        << "20 pixels right: 20 degrees about its own vertical; 10 up: 10 about the world's x";
    target->transform().SetRotation(platform::Quaternion());
    // The distance grows from 200 to 300 pixels, and 100 pixels at 0.01 each take the scale from 1
    // to 2.
    Touches({{Vector2(400, 400), Vector2(350, 400)}, {Vector2(600, 400), Vector2(650, 400)}});
    EXPECT_NEAR(target->transform().localScale().x, 2, 1e-3);
    // 800 more pixels would take the scale from 2 to 10, so the upper limit of 3 decides.
    Touches({{Vector2(400, 400), Vector2(0, 400)}, {Vector2(600, 400), Vector2(1000, 400)}});
    EXPECT_NEAR(target->transform().localScale().x, 3, 1e-3) << "clamped per axis";
}

TEST_F(GestureTest, ZoomControlsScaleWithinTheirLimitsAndRotationControlTurnsHalfADegreePerPixel) {
    auto* zoom = Make<Zoom>();
    zoom->minScl = 1;
    zoom->maxScl = 1.5f;
    zoom->objRotate = &target->transform();
    engine.Frame();
    // The fingers go from 200 to 400 pixels apart, far enough to reach maxScl; this checks the
    // limit and not the rate.
    Touches({{Vector2(400, 400), Vector2(300, 400)}, {Vector2(600, 400), Vector2(700, 400)}});
    EXPECT_NEAR(target->transform().localScale().x, 1.5f, 1e-3);

    auto* zc = Make<ZoomControl>();
    engine.Frame();
    // The fingers close from 200 to 100 pixels apart on a new target that starts at scale 1.
    Touches({{Vector2(400, 400), Vector2(450, 400)}, {Vector2(600, 400), Vector2(550, 400)}});
    EXPECT_NEAR(target->transform().localScale().x, 0.75f, 1e-3) << "1 - 100 x 0.0025";
    (void)zc;

    Make<RotationControl>();
    // Half a second passes, so that the next contact is not taken for the second tap after the
    // last gesture.
    for (int i = 0; i < 30; ++i) engine.Frame();  // no double tap
    // 100 pixels to the right at half a degree each turn it by -50 degrees, which reads as 310.
    Touches({{Vector2(400, 400), Vector2(500, 400)}}, 1);
    EXPECT_NEAR(target->transform().eulerAngles().y, 310, 1e-2);
}

TEST_F(GestureTest, TheQuarterTurnButtonTipsItsObjectsOverAndBack) {
    auto* button = Make<btn_Rot90>();
    auto* a = SceneObject::Create("a");
    button->objs = {&a->transform()};
    engine.Frame();
    // The toggle takes a press and a release with no drag-off between them. The first one moves
    // the object to z -0.25 and tips it by 90 degrees about x.
    button->OnPress();
    button->OnRelease();
    EXPECT_EQ(a->transform().localPosition(), Vector3(0, 0, -0.25f));
    EXPECT_NEAR(a->transform().localEulerAngles().x, 90, 1e-3);
    button->OnPress();
    button->OnDragOff();
    button->OnRelease();
    EXPECT_TRUE(button->rotd) << "dragged off: no toggle";
    button->OnPress();
    button->OnRelease();
    // The object was created at the origin, and the second toggle must bring it back there
    // exactly.
    EXPECT_EQ(a->transform().localPosition(), Vector3());
    EXPECT_FALSE(button->rotd);
}

}  // namespace
