/*
 * Turns horizontal mouse and touch drags into a continuous position along a row and settles it on
 * a whole index. Start waits briefly and runs Setup, which brings the index into range, stores it
 * and lays out the input areas. During a drag, Update calls BeginDrag, FollowDrag, ReleaseDrag and
 * ShiftHistory in that order; otherwise it eases smoothValue towards currentValue. The preference
 * under kCv decides the index: Update ends by reading it back, so a changed currentValue has to be
 * stored or it is lost.
 */
#include "library/SwipeControl.h"

#include <algorithm>
#include <cmath>

#include "foundation/PrefKeys.h"
#include "platform/core/Time.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vector3.h"
#include "platform/prefs/Prefs.h"

using platform::Input;
using platform::Prefs;
using platform::Rect;
using platform::TouchPhase;
using platform::Vector2;
namespace keys = TesselKit::PrefKeys;

void SwipeControl::Describe(platform::TypeInfo<SwipeControl>& t) {
    t.Field("controlEnabled", &SwipeControl::controlEnabled)
        .Field("skipAutoSetup", &SwipeControl::skipAutoSetup)
        .Field("allowInput", &SwipeControl::allowInput)
        .Field("clickEdgeToSwitch", &SwipeControl::clickEdgeToSwitch)
        .Field("partWidth", &SwipeControl::partWidth)
        .Field("partFactor", &SwipeControl::partFactor)
        .Field("startValue", &SwipeControl::startValue)
        .Field("currentValue", &SwipeControl::currentValue)
        .Field("maxValue", &SwipeControl::maxValue)
        .Field("mouseRect", &SwipeControl::mouseRect)
        .Field("leftEdgeRectForClickSwitch", &SwipeControl::leftEdgeRectForClickSwitch)
        .Field("rightEdgeRectForClickSwitch", &SwipeControl::rightEdgeRectForClickSwitch)
        .Field("touched", &SwipeControl::touched)
        .Field("mouseStartArea", &SwipeControl::mouseStartArea)
        .Field("smoothValue", &SwipeControl::smoothValue)
        .Field("smoothStartPos", &SwipeControl::smoothStartPos)
        .Field("smoothDragOffset", &SwipeControl::smoothDragOffset)
        .Field("xVelocity", &SwipeControl::xVelocity)
        .Field("maxSpeed", &SwipeControl::maxSpeed)
        .Field("debug", &SwipeControl::debug)
        .Method("Setup", &SwipeControl::Setup);
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int SwipeControl::RoundToEven(float v) { return static_cast<int>(std::nearbyint(v)); }

void SwipeControl::Start() {
    StartRoutine(AutoSetup());
}

platform::Routine SwipeControl::AutoSetup() {
    co_await platform::Seconds(0.2f);
    // Read after the wait, so setting the flag within the first 0.2 seconds still prevents the
    // automatic setup.
    if (!skipAutoSetup) Setup();
}

void SwipeControl::Setup() {
    // Converts a distance in pixels into items: a partWidth of 200 makes 100 pixels half an item.
    // A width of 0 would divide by zero.
    partFactor = partWidth != 0 ? 1.f / partWidth : 1.f;
    // Taken before the stored index is read, so the row glides from its old place to the stored
    // item.
    smoothValue = static_cast<float>(currentValue);
    // A stored index outside the row (a foreign object chosen in the menu gives -1) is brought
    // back into it, so that the row never rests between or beyond its items.
    if (Prefs::HasKey(keys::kCv)) {
        const int stored = Prefs::GetInt(keys::kCv);
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow.
        currentValue = std::clamp(stored, 0, std::max(maxValue, 0));
        if (currentValue != stored) StoreCurrent(currentValue);
    } else {
        // Stored at once: every frame reads the index back from the store.
        currentValue = std::clamp(startValue, 0, std::max(maxValue, 0));
        StoreCurrent(currentValue);
    }
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    mouseRect = Rect(0.165f * w, 0.75f * h, 0.65f * w, 0.3f * h);
    // Edge areas set through SetEdgeRects before Setup are kept, as long as the left one is not a
    // default Rect.
    if (leftEdgeRectForClickSwitch == Rect()) CalculateEdgeRectsFromMouseRect();
    // ScreenPoint inverts this matrix, and a zero matrix has no inverse.
    if (matrix == platform::Matrix4x4::zero) matrix = platform::Matrix4x4::identity;
}

void SwipeControl::CalculateEdgeRectsFromMouseRect(const Rect& rect) {
    leftEdgeRectForClickSwitch = Rect(rect.x, rect.y, rect.width * 0.5f, rect.height);
    rightEdgeRectForClickSwitch = Rect(rect.x + rect.width * 0.5f, rect.y, rect.width * 0.5f, rect.height);
}

void SwipeControl::SetEdgeRects(const Rect& leftRect, const Rect& rightRect) {
    leftEdgeRectForClickSwitch = leftRect;
    rightEdgeRectForClickSwitch = rightRect;
}

Vector2 SwipeControl::ScreenPoint(const Vector2& bottomLeft) {
    // Input counts y from the bottom, the areas from the top: on a screen 1000 high, y = 100
    // becomes 900.
    pos = Vector2(bottomLeft.x, static_cast<float>(platform::Screen::height()) - bottomLeft.y);
    const platform::Vector3 p = matrix.inverse().MultiplyPoint3x4(platform::Vector3(pos.x, pos.y, 0));
    return Vector2(p.x, p.y);
}

void SwipeControl::BeginDrag() {
    // Chosen so that FollowDrag starts exactly at smoothValue. With smoothValue 2, x = 400 and
    // factor 0.005 this is 4; moving to x = 300 gives 4 - 1.5 = 2.5.
    smoothStartPos = smoothValue + partFactor * tPos.x;
    // Gives a short drag a full history, so that its mean is not drawn from an earlier drag.
    FillArrayWithValue(prevSmoothValue, smoothValue);
}

void SwipeControl::FollowDrag() {
    // The row can be pulled 0.12 of an item past either end.
    smoothValue = std::clamp(smoothStartPos - tPos.x * partFactor, -0.12f, static_cast<float>(maxValue) + 0.12f);
}

void SwipeControl::ReleaseDrag() {
    const float mean = GetAvgValue(prevSmoothValue);
    // Carries the movement on by its lead over the recent mean. At 1.4 with mean 1.2 the
    // projection is 1.6; from item 1 that is 0.6 away, and if this exceeds smoothDragOffset the
    // row goes to item 2. Otherwise currentValue stays and the row glides back.
    const float projected = smoothValue + (smoothValue - mean);
    const float off = static_cast<float>(currentValue) - projected;
    if (off > smoothDragOffset || off < -smoothDragOffset) {
        currentValue = RoundToEven(projected);
        xVelocity = smoothValue - mean;
        currentValue = std::clamp(currentValue, 0, std::max(maxValue, 0));
        StoreCurrent(currentValue);
    }
}

void SwipeControl::ShiftHistory() {
    // Runs from the end so that a value is copied before it is overwritten; the history must not
    // be empty, or size() - 1 would wrap round.
    for (std::size_t i = prevSmoothValue.size() - 1; i > 0; --i) prevSmoothValue[i] = prevSmoothValue[i - 1];
    prevSmoothValue[0] = smoothValue;
}

void SwipeControl::StoreCurrent(int value) { Prefs::SetInt(keys::kCv, value); }

int SwipeControl::StoredCurrent() const { return Prefs::GetInt(keys::kCv); }

void SwipeControl::Update() {
    if (!controlEnabled) return;
    touched = false;
    if (allowInput) {
        // Mouse.
        if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) {
            tPos = ScreenPoint(Input::mousePosition());
            // The press has to begin inside the area, but the drag may leave it and goes on until
            // the release.
            if (Input::GetMouseButtonDown(0) && mouseRect.Contains(tPos)) mouseStartArea = 1;
            if (mouseStartArea == 1) {
                touched = true;
                if (Input::GetMouseButtonDown(0)) {
                    mStartPos = tPos;
                    BeginDrag();
                }
                FollowDrag();
                if (Input::GetMouseButtonUp(0)) {
                    // Less than 5 units between press and release counts as a click, not a swipe.
                    if ((tPos - mStartPos).sqrMagnitude() < 25) {
                        if (clickEdgeToSwitch) {
                            int next = currentValue;
                            if (leftEdgeRectForClickSwitch.Contains(tPos)) next = currentValue - 1;
                            else if (rightEdgeRectForClickSwitch.Contains(tPos)) next = currentValue + 1;
                            currentValue = std::clamp(next, 0, std::max(maxValue, 0));
                            StoreCurrent(currentValue);
                        }
                    } else {
                        ReleaseDrag();
                    }
                    mouseStartArea = 0;
                }
                // Comes after ReleaseDrag, so the mean there covers earlier positions and not the
                // current one.
                ShiftHistory();
            }
        }
        // Touches.
        for (const platform::Touch& touch : Input::touches()) {
            // Finger ids index fingerStartArea directly, so an id without a slot is skipped.
            if (touch.fingerId < 0 || touch.fingerId >= static_cast<int>(fingerStartArea.size())) continue;
            int& marked = fingerStartArea[static_cast<std::size_t>(touch.fingerId)];
            tPos = ScreenPoint(touch.position);
            if (touch.phase == TouchPhase::Began && mouseRect.Contains(tPos)) {
                marked = 1;
                platform::Log::Info("hit!");
            }
            if (marked == 1) {
                touched = true;
                if (touch.phase == TouchPhase::Began) BeginDrag();
                FollowDrag();
                // A cancelled touch picks no new item; it is unmarked below and the row glides
                // back.
                if (touch.phase == TouchPhase::Ended) ReleaseDrag();
                ShiftHistory();
            }
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) marked = 0;
        }
    }
    const float now = platform::Time::realtimeSinceStartup();
    if (touched) {
        // Kept current during a drag, so the first gliding step after it covers one frame's time
        // and not the whole drag.
        realtimeStamp = now;
        currentValue = StoredCurrent();
        return;
    }
    smoothValue = platform::Mathf::SmoothDamp(smoothValue, static_cast<float>(currentValue), xVelocity, 0.3f, maxSpeed,
                                              now - realtimeStamp);
    realtimeStamp = now;
    currentValue = StoredCurrent();
}
