/*
 * Checks how queued touch, mouse, key and wheel events become the state that a frame sees. Events
 * go in through the engine's Input object, Engine::Frame applies them, and the static Input
 * getters then read the result, so nothing queued is visible until a frame has run. The tests step
 * frame by frame because presses, releases, phases and wheel turns are reported for a limited
 * number of frames.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

class InputTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{1.f / 60.f}};
    // Bound to the engine's own Input, so it must stay declared after engine: members are
    // initialised in declaration order.
    Input& in = engine.input();
};

TEST_F(InputTest, TouchPhasesFollowTheEventsFrameByFrame) {
    in.QueueTouch(3, TouchPhase::Began, Vector2(10, 10));
    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary) << "no event: the finger rests";

    in.QueueTouch(3, TouchPhase::Moved, Vector2(15, 12));
    in.QueueTouch(3, TouchPhase::Moved, Vector2(20, 14));
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(20, 14));
    // The delta runs from the previous frame's position to the last event: (20, 14) - (10, 10) =
    // (10, 4).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 4)) << "moves within a frame add up";

    in.QueueTouch(3, TouchPhase::Ended, Vector2(20, 14));
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The ended touch stays readable for the frame that reports it and is removed by this one.
    engine.Frame();
    EXPECT_EQ(Input::touchCount(), 0) << "an ended touch is gone the frame after";
}

TEST_F(InputTest, TwoFingersAndUnknownFingerEvents) {
    in.QueueTouch(0, TouchPhase::Began, Vector2(0, 0));
    in.QueueTouch(1, TouchPhase::Began, Vector2(100, 0));
    in.QueueTouch(7, TouchPhase::Moved, Vector2(5, 5));  // never began: dropped
    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The argument is an index into the current touches, not a finger id.
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(100, 0));
    // The empty touch has id 0, the same as a real finger 0, so the id cannot show that the index
    // was out of range; touchCount can.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads an empty touch";
}

TEST_F(InputTest, QuickSecondTapCountsTwo) {
    in.QueueTouch(0, TouchPhase::Began, Vector2(50, 50));
    engine.Frame();
    in.QueueTouch(0, TouchPhase::Ended, Vector2(50, 50));
    engine.Frame();
    engine.Frame();
    // This press comes three frames (1/20 s) after the first one and only a pixel or two away, so
    // it continues the tap sequence.
    in.QueueTouch(0, TouchPhase::Began, Vector2(52, 51));
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    in.QueueTouch(0, TouchPhase::Ended, Vector2(52, 51));
    // The first of these frames takes the release, so the next press is applied 30 frames, or 0.5
    // s, after it and the count starts again at 1.
    for (int i = 0; i < 30; ++i) engine.Frame();  // half a second later
    in.QueueTouch(0, TouchPhase::Began, Vector2(52, 51));
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
}

TEST_F(InputTest, MouseButtonsAndKeysAreDownForOneFrame) {
    in.QueueMouseMove(Vector2(30, 40));
    in.QueueMouseButton(0, true);
    in.QueueKey(KeyCode::Escape, true);
    engine.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector2(30, 40));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    engine.Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // GetMouseButton stays true while the button is held; GetMouseButtonDown is true only in the
    // frame that took the press.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    in.QueueMouseButton(0, false);
    in.QueueKey(KeyCode::Escape, false);
    engine.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    // A button number out of range reads as not pressed.
    EXPECT_FALSE(Input::GetMouseButtonDown(7));
}

TEST_F(InputTest, APressAndReleaseWithinOneFrameAreSeenOnTwoFrames) {
    // A quick click on a slow frame: the press this frame, the release the next.
    in.QueueTouch(0, TouchPhase::Began, Vector2(10, 10));
    in.QueueTouch(0, TouchPhase::Moved, Vector2(12, 10));
    // Began and Ended cannot both be the phase of one frame, so this event waits for the next
    // frame; otherwise the press would never be seen.
    in.QueueTouch(0, TouchPhase::Ended, Vector2(12, 10));
    in.QueueTouch(1, TouchPhase::Began, Vector2(80, 80));  // another finger is not held back
    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12, 10)) << "moves before the release count now";
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    // A quick tap again: it begins now, ends the frame after.
    in.QueueTouch(0, TouchPhase::Began, Vector2(30, 30));
    in.QueueTouch(0, TouchPhase::Ended, Vector2(30, 30));
    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // Finger 0 is now at index 1: its old touch was removed, which moved finger 1 to index 0, and
    // the new touch was added behind it.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(30, 30));
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    engine.Frame();
    // Finger 1 was never released, so it is the one left.
    EXPECT_EQ(Input::touchCount(), 1) << "the ended touch is gone";
}

TEST(KeyNames, Table) {
    EXPECT_EQ(KeyFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(KeyFromName("Back"), KeyCode::Escape);
    EXPECT_EQ(KeyFromName("space"), KeyCode::Space);
    EXPECT_EQ(KeyFromName("q"), KeyCode::Q);
    EXPECT_EQ(KeyFromName("7"), KeyCode::Alpha7);
    // Only a single letter names a letter key; "qq" is not cut down to its first character.
    EXPECT_EQ(KeyFromName("qq"), KeyCode::None);
    EXPECT_EQ(KeyFromName(""), KeyCode::None);
}

TEST_F(InputTest, WheelTurnsAddUpWithinAFrameAndLastOneFrame) {
    in.QueueScroll(Vector2(0, 1));
    in.QueueScroll(Vector2(0, 2));
    engine.Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    // Nothing was queued for this frame. The wheel has no held state, so its delta falls back to
    // zero.
    engine.Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

}  // namespace
