// Drive mode: the joystick's direction and knob, and the mover that follows it.
#include <cmath>

#include <gtest/gtest.h>

#include "DinoTest.h"
#include "dino/MoveControl.h"
#include "dino/VJHandler.h"
#include "foundation/Config.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

using platform::Vector2;
using platform::Vector3;
using TesselKit::Enum;

// Builds a joystick on a canvas: a handler on a pad that fills the screen, an area inside the pad
// and a knob inside the area. Tests either ask the handler for the direction at a local point or
// drive it with the mouse in screen pixels.
class JoystickTest : public dino_test::DinoTest {
protected:
    JoystickTest() {
        platform::SceneObject* canvas = MakeCanvas();
        platform::RectTransform* pad = MakeRect("Joystick", canvas, {0, 0}, {1280, 720});
        // Anchors at the parent's corners with a size delta of zero make the pad exactly as large
        // as the canvas.
        pad->SetAnchorMin({0, 0});
        pad->SetAnchorMax({1, 1});
        pad->SetSizeDelta({0, 0});
        handler = pad->gameObject().AddComponent<VJHandler>();
        container = MakeRect("Container", &pad->gameObject(), {-400, -300}, {200, 200});
        // The pivot moves to the lower left corner after the area was placed, so the anchored
        // point is now that corner: 640 - 400 = 240 and 360 - 300 = 60 in screen pixels.
        container->SetPivot({0, 0});
        knob = MakeRect("Knob", &container->gameObject(), {0, 0}, {60, 60});
        knob->SetAnchorMin({0.5f, 0.5f});
        knob->SetAnchorMax({0.5f, 0.5f});
        handler->jsContainer = container->gameObject().AddComponent<platform::Image>();
        handler->joystick = knob->gameObject().AddComponent<platform::Image>();
        // The knob lies over the area; as it is no raycast target, a press on it reaches the
        // area's image.
        knob->gameObject().GetComponent<platform::Image>()->raycastTarget = false;
        engine.Frame();
    }
    VJHandler* handler = nullptr;
    platform::RectTransform *container = nullptr, *knob = nullptr;
};

TEST_F(JoystickTest, PointsOfTheAreaMapOntoDirectionsOfLengthAtMostOne) {
    struct Case {
        Vector2 pivot, local;
        Vector3 expected;
    };
    const float d = std::sqrt(0.5f);
    // The expected values follow 2 * (local / size + pivot) - 1 on each axis with a size of 200:
    // local 150 at pivot 0 gives 2 * 0.75 - 1 = 0.5. A result longer than 1 is scaled back to
    // length 1, so (1, 1) becomes (d, d); a shorter one keeps its length.
    const Case cases[] = {
        {{0, 0}, {100, 100}, {0, 0, 0}},         // the middle of a corner-pivoted area
        {{0, 0}, {200, 100}, {1, 0, 0}},         // its right edge
        {{0, 0}, {150, 50}, {0.5f, -0.5f, 0}},   // inside the circle: as it is
        {{0, 0}, {200, 200}, {d, d, 0}},         // the far corner: normalised
        {{1, 1}, {-200, -200}, {-d, -d, 0}},     // pivoted at the other corner
        {{1, 1}, {0, -100}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        container->SetPivot(c.pivot);
        const Vector3 got = handler->DirectionAt(c.local);
        SCOPED_TRACE(::testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y << " at " << c.local.x << ","
                                          << c.local.y);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
        EXPECT_EQ(got.z, 0.f);
        EXPECT_LE(got.magnitude(), 1.f + 1e-6f);
    }
}

TEST_F(JoystickTest, DraggingToTheFarCornerPutsTheKnobAThirdOutAndLettingGoCentresIt) {
    // The container spans screen x 240..440 and y 60..260.
    MouseDown({430, 160});
    // (430 - 240) / 200 = 0.95 of the way across, so x is 2 * 0.95 - 1 = 0.9; y 160 is the middle
    // of 60..260 and gives 0.
    EXPECT_NEAR(handler->inputDirection.x, 0.9f, 1e-4f) << "a press alone gives a direction";
    EXPECT_NEAR(handler->inputDirection.y, 0.f, 1e-4f);
    MouseMove({400, 200});
    // A tenth of a pixel inside the corner gives 0.999 on both axes, which is longer than 1 and so
    // becomes (d, d).
    MouseMove({439.9f, 259.9f});
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(handler->inputDirection.x, d, 1e-3f);
    EXPECT_NEAR(handler->inputDirection.y, d, 1e-3f);
    EXPECT_NEAR(handler->inputDirection.magnitude(), 1.f, 1e-5f);
    // The knob's offset from the middle is the direction times a third of the area's size: 0.7071
    // * 200 / 3 = 47.1 pixels.
    EXPECT_NEAR(knob->anchoredPosition().x, d * 200 / 3, 0.05f);
    EXPECT_NEAR(knob->anchoredPosition().y, d * 200 / 3, 0.05f);
    MouseUp({439.9f, 259.9f});
    EXPECT_EQ(handler->inputDirection.magnitude(), 0.f);
    EXPECT_EQ(knob->anchoredPosition().x, 0.f);
    EXPECT_EQ(knob->anchoredPosition().y, 0.f);
}

TEST_F(JoystickTest, WithItsImagesDisabledTheAreaTakesNoPress) {
    // The same press gives 0.9 in the drag test; with the area's image disabled there is nothing
    // for it to hit.
    handler->jsContainer->SetEnabled(false);
    MouseDown({430, 160});
    EXPECT_EQ(handler->inputDirection.magnitude(), 0.f);
    MouseUp({430, 160});
}

// A tagged camera and a tagged joystick without a canvas. The tests write the stick's
// inputDirection by hand, so the mover is checked apart from the mouse handling.
class MoverTest : public dino_test::DinoTest {
protected:
    MoverTest() {
        platform::SceneObject* cam = platform::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<platform::Camera>();
        platform::SceneObject* pad = platform::SceneObject::Create("Pad");
        pad->SetTag(TesselKit::Config::TAG_GAME_CONTROLLER);
        stick = pad->AddComponent<VJHandler>();
        engine.Frame();
    }
    // The values are set after AddComponent, so they must not be needed before the next frame.
    MoveControl* Mover(platform::SceneObject* o, Enum::MovementType type, float speed) {
        auto* m = o->AddComponent<MoveControl>();
        m->movementType = type;
        m->moveSpeed = speed;
        return m;
    }
    platform::Camera* camera = nullptr;
    VJHandler* stick = nullptr;
};

TEST_F(MoverTest, FindsTheTaggedJoystickAndStopsTheMomentItIsLetGo) {
    platform::SceneObject* o = platform::SceneObject::Create("dino");
    MoveControl* m = Mover(o, Enum::MovementType::FORWARD, 0.5f);
    // No frame has run since the mover was added, so the stick is found during AddComponent and
    // has to exist, with its tag, before that.
    EXPECT_EQ(m->jsMovement.get(), stick);
    stick->inputDirection = {1, 0, 0};
    Frames(2);
    // Two frames of 0.5 make 1; scaled by the frame time of 0.125 it would be 0.125.
    EXPECT_NEAR(o->transform().position().x, 1.f, 1e-5f) << "per frame, not per second";
    stick->inputDirection = Vector3::zero;
    Frames(3);
    EXPECT_NEAR(o->transform().position().x, 1.f, 1e-5f);
    EXPECT_EQ(m->GetDirection().magnitude(), 0.f);
}

TEST_F(MoverTest, ForwardMovesAcrossThePlaneOfWhatTheObjectStandsOn) {
    platform::SceneObject* card = platform::SceneObject::Create("card");
    card->transform().SetPosition({0, 0, 1});
    card->transform().SetEulerAngles({-60, 20, 0});  // a card seen at a steep angle
    platform::SceneObject* o = platform::SceneObject::Create("dino");
    o->transform().SetParent(&card->transform(), false);
    // Parented without keeping its world position, the object starts at the card's origin and
    // turned like it. The stick's x goes to local x and its y to local z: 5 * 0.01 * 0.6 = 0.03
    // and 5 * 0.01 * 0.8 = 0.04.
    Mover(o, Enum::MovementType::FORWARD, 0.01f);
    stick->inputDirection = {0.6f, 0.8f, 0};
    Frames(5);
    const Vector3 local = o->transform().localPosition();
    EXPECT_NEAR(local.y, 0.f, 1e-6f) << "stays on the card";
    EXPECT_NEAR(local.x, 0.03f, 1e-5f);
    EXPECT_NEAR(local.z, 0.04f, 1e-5f);
}

TEST_F(MoverTest, UpNeverLeavesTheMiddleOfTheView) {
    platform::SceneObject* o = platform::SceneObject::Create("bird");
    o->transform().SetPosition({0, 0, 10});
    Mover(o, Enum::MovementType::UP, 0.7f);
    for (const Vector3 dir : {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(-0.6f, 0.8f, 0)}) {
        stick->inputDirection = dir;
        // Forty frames of 0.7 would carry the object 28 units if nothing held it. The limits are
        // checked after each frame, so an overshoot put right a frame later fails too. The next
        // direction starts from where this one ended.
        for (int i = 0; i < 40; ++i) {
            engine.Frame();
            const Vector3 v = camera->WorldToViewportPoint(o->transform().position());
            ASSERT_GE(v.x, 0.07f - 1e-4f);
            ASSERT_LE(v.x, 0.93f + 1e-4f);
            ASSERT_GE(v.y, 0.07f - 1e-4f);
            ASSERT_LE(v.y, 0.93f + 1e-4f);
            ASSERT_NEAR(v.z, 10.f, 1e-3f) << "depth kept";
        }
        const Vector3 v = camera->WorldToViewportPoint(o->transform().position());
        if (dir.x > 0) {
            EXPECT_NEAR(v.x, 0.93f, 1e-4f) << "pushed to the edge";
        }
    }
}

TEST_F(MoverTest, TurningBringsTheHeadingIntoTheBackHalfThenTurnsAtTheTurnRate) {
    struct Case {
        float yaw, dirX, expected;
    };
    // One frame turns 15 * 0.125 = 1.875 degrees. A yaw outside 90..270 is set to 90 or 270 in
    // that frame without a turn on top; 90 itself counts as inside, so with the stick to the right
    // it goes on to 88.125.
    const float step = 15 * kFrame;
    const Case cases[] = {
        {0, 1, 90}, {300, -1, 270}, {45, -1, 90}, {180, 1, 180 - step}, {180, -1, 180 + step}, {90, 1, 90 - step},
    };
    for (const Case& c : cases) {
        platform::SceneObject* o = platform::SceneObject::Create("dino");
        o->transform().SetLocalEulerAngles({0, c.yaw, 0});
        MoveControl* m = Mover(o, Enum::MovementType::FORWARD, 0);
        m->isRotate = true;
        stick->inputDirection = {c.dirX, 0, 0};
        engine.Frame();
        EXPECT_NEAR(o->transform().localEulerAngles().y, c.expected, 1e-3f) << "from " << c.yaw << " dir " << c.dirX;
        platform::Destroy(o);
        engine.Frame();
    }
}

}  // namespace
