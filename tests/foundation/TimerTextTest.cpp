/*
 * Runs the same checks against two timer label components by swapping GenericTimer::now for a
 * clock that the test moves by hand. Each typed test shows the component, moves that clock, runs
 * frames and reads the label back. The clock has to move before the frames run, since the label is
 * refreshed during frames. A separate fixture counts the engine's own time instead, and the last
 * test calls the formatter directly without a scene.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "FoundationTest.h"
#include "foundation/TimerText.h"
#include "foundation/UI/TimerText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using TesselKit::Generic::GenericTimer;

namespace {

// Typed test bodies become templates derived from this fixture, which is why they reach its
// members through this->.
template <class T>
class TimerTextTest : public foundation_test::SceneTest {
protected:
    TimerTextTest() {
        // The lambda reads the member on each call, so adding to clock later takes effect without
        // installing it again.
        GenericTimer::now = [this] { return clock; };
        object = platform::CreateUiObject("Timer");
        label = object->AddComponent<platform::Text>();
        timerText = object->AddComponent<T>();
        timerText->text = label;
        // Hidden first, because SetActive(true) on a shown object changes nothing and would start
        // no timer.
        object->SetActive(false);
    }
    // Moves the wall clock and lets a second of frames pass, so the label refreshes once.
    void Pass(std::chrono::seconds wall) {
        clock += wall;
        engine.RunFrames(60);
    }
    GenericTimer::Clock::time_point clock = GenericTimer::Clock::time_point(std::chrono::hours(24 * 365 * 50));
    platform::SceneObject* object = nullptr;
    platform::Text* label = nullptr;
    T* timerText = nullptr;
};

using Kinds = ::testing::Types<TimerText, TesselKit::UI::TimerText>;
TYPED_TEST_SUITE(TimerTextTest, Kinds);

TYPED_TEST(TimerTextTest, ShowsMinutesAndSecondsOfTheElapsedSpan) {
    this->timerText->SetActive(true);
    EXPECT_TRUE(this->object->activeSelf());
    EXPECT_TRUE(this->timerText->timerStart);
    EXPECT_EQ(this->label->text, "00:00");
    this->Pass(std::chrono::seconds(127));
    EXPECT_EQ(this->label->text, "02:07");
    // After an hour the hours are dropped: 1 h 3 min 4 s shows 03:04.
    this->Pass(std::chrono::seconds(3784 - 127));
    // The second step leaves out the 127 s already passed, so the total is 3784 s; less 3600 that
    // is 184 s, or 3 min 4 s.
    EXPECT_EQ(this->label->text, "03:04");
}

TYPED_TEST(TimerTextTest, ActivatingAShownObjectChangesNothing) {
    this->timerText->SetActive(true);
    auto* firstTimer = this->timerText->timer.get();
    // No frames run here: a timer restarted by the next call would begin five seconds late and
    // show 00:00 instead of 00:05.
    this->clock += std::chrono::seconds(5);
    this->timerText->SetActive(true);
    EXPECT_EQ(this->timerText->timer.get(), firstTimer) << "no second timer";
    this->engine.RunFrames(60);
    EXPECT_EQ(this->label->text, "00:05");
}

TYPED_TEST(TimerTextTest, DeactivatingHidesAndDropsTheTimer) {
    this->timerText->SetActive(true);
    this->Pass(std::chrono::seconds(9));
    this->timerText->SetActive(false);
    EXPECT_FALSE(this->object->activeSelf());
    EXPECT_FALSE(this->timerText->timerStart);
    EXPECT_EQ(this->timerText->timer, nullptr);
    this->timerText->SetActive(false);  // already hidden: nothing
    this->timerText->SetActive(true);
    EXPECT_EQ(this->label->text, "00:00") << "a new timer starts from now";
}

// Without a test clock, a fixed-step run counts its own frames, not the machine's time.
class TimerTextClock : public foundation_test::SceneTest {};

TEST_F(TimerTextClock, AFixedStepRunCountsTheEnginesTime) {
    platform::SceneObject* object = platform::CreateUiObject("Timer");
    auto* label = object->AddComponent<platform::Text>();
    auto* timer = object->AddComponent<TesselKit::UI::TimerText>();
    timer->text = label;
    object->SetActive(false);
    engine.RunFrames(30);  // the engine's time need not start at zero
    timer->SetActive(true);
    // 210 frames are 3.5 s, half a second clear of the next change. Counting the 30 earlier frames
    // too would make 4 s and show 00:04.
    engine.RunFrames(3 * 60 + 30);
    EXPECT_EQ(label->text, "00:03");
    engine.RunFrames(60);
    EXPECT_EQ(label->text, "00:04");
}

TEST(TimerTextFormat, ElapsedSpans) {
    using std::chrono::seconds;
    EXPECT_EQ(TesselKit::detail::TimerTextCore::FormatElapsed(seconds(0)), "00:00");
    EXPECT_EQ(TesselKit::detail::TimerTextCore::FormatElapsed(seconds(59)), "00:59");
    EXPECT_EQ(TesselKit::detail::TimerTextCore::FormatElapsed(seconds(3599)), "59:59");
    EXPECT_EQ(TesselKit::detail::TimerTextCore::FormatElapsed(seconds(3600)), "00:00");
    // Fractions are cut, not rounded: 61.999 s counts as 61 s, while rounding would give 01:02.
    EXPECT_EQ(TesselKit::detail::TimerTextCore::FormatElapsed(std::chrono::milliseconds(61999)), "01:01");
}

}  // namespace
