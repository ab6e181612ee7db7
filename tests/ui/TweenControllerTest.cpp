/*
 * Runs typing loops, blinking loops and slides on labels, images and rects made in code, and
 * compares their state after known numbers of frames. The framework's controller is a single
 * instance that appears with the first loop. It keeps a running sequence for each label or image,
 * but just one start text for all typing loops, and several tests depend on that sharing. At 1/8 s
 * a frame, a pass of 0.5 s takes four frames.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/LoopTypingTween.h"
#include "ui/Slides/TweenController.h"
#include "ui/TweenController.h"

using platform::Color;
// The framework's controller; ::TweenController is the one with the slides.
using Controller = TesselKit::TweenController;

namespace {

class TweenControllerTest : public ui_test::UiTest {
protected:
    platform::Text* Label(const std::string& name, const std::string& text = "") {
        auto* label = platform::CreateUiObject(name)->AddComponent<platform::Text>();
        label->text = text;
        return label;
    }
    platform::Image* Picture(const std::string& name, Color color = Color::white) {
        auto* image = platform::CreateUiObject(name)->AddComponent<platform::Image>();
        image->color = color;
        return image;
    }
    // The label's text after each of `frames` frames.
    std::vector<std::string> Typed(platform::Text* label, int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            engine.Frame();
            seen.push_back(label->text);
        }
        return seen;
    }
};

TEST_F(TweenControllerTest, TypingLoopsBetweenTheStartAndEndTexts) {
    platform::Text* label = Label("Status", "old");
    Controller::LoopTyping(label, "Rec", "Recording", 0.5f);
    EXPECT_EQ(label->text, "Rec") << "the start text at once";
    // Entry i is the text after frame i + 1. A pass takes four frames, so the end text is complete
    // at index 3, the start text is back at index 7 and the end text returns at index 11. At index
    // 1 half of the nine letters are due, and five are shown.
    const auto seen = Typed(label, 12);
    EXPECT_EQ(seen[1], "Recor") << "half of the end text typed over the start text";
    EXPECT_EQ(seen[3], "Recording");
    EXPECT_EQ(seen[7], "Rec");
    EXPECT_EQ(seen[11], "Recording") << "and again, forever";
    EXPECT_EQ(Controller::Instance()->startText, "Rec");
    EXPECT_EQ(Controller::Instance()->loopTypingSequences.size(), 1u);
}

TEST_F(TweenControllerTest, StoppingTheFirstOfTwoLoopsSetsItToTheSecondsStartText) {
    platform::Text* first = Label("First");
    platform::Text* second = Label("Second");
    Controller::LoopTyping(first, "Rec", "Recording", 0.5f);
    Controller::LoopTyping(second, "Wait", "Waiting", 0.5f);
    // Leaves the first label in the middle of a pass, so the stop has a partly typed text to
    // replace.
    Typed(first, 3);
    // The stop writes the controller's shared start text. The second loop has set that to "Wait",
    // so the first label does not get its own "Rec" back.
    Controller::StopLoopTyping(first);
    EXPECT_EQ(first->text, "Wait");
    // Eight frames are a full round there and back, long enough for a surviving loop to show
    // itself.
    const auto after = Typed(first, 8);
    EXPECT_EQ(after, std::vector<std::string>(8, "Wait")) << "its loop is gone";
    EXPECT_EQ(Controller::Instance()->loopTypingSequences.count(second), 1u);
    // The second loop has now run 3 + 8 + 1 = 12 frames, which is three passes, so it stands at
    // its end text.
    EXPECT_EQ(Typed(second, 1).back(), "Waiting") << "the other loop runs on";
    Controller::StopLoopTyping(second);
    EXPECT_EQ(second->text, "Wait");
    EXPECT_TRUE(Controller::Instance()->loopTypingSequences.empty());
}

TEST_F(TweenControllerTest, StopsWithoutARunningSequenceChangeNothing) {
    platform::Text* label = Label("Idle", "Idle");
    platform::Image* image = Picture("Dot", Color(0.3f, 0.4f, 0.5f, 0.6f));
    Controller::StopLoopTyping(label);
    Controller::StopBlinkingBackToWhite(image);
    Controller::StopLoopTyping(nullptr);
    Controller::StopBlinkingBackToWhite(nullptr);
    EXPECT_FALSE(Controller::HasInstance()) << "a stop makes no controller";
    EXPECT_EQ(label->text, "Idle");
    EXPECT_EQ(image->color, Color(0.3f, 0.4f, 0.5f, 0.6f));

    // With a controller whose start text is set by another label's loop.
    Controller::LoopTyping(Label("Other"), "Rec", "Recording", 0.5f);
    // The controller now exists and holds "Rec" as its start text. A stop for a label without a
    // sequence must not write it there.
    Controller::StopLoopTyping(label);
    Controller::StopBlinkingBackToWhite(image);
    engine.Frame();
    EXPECT_EQ(label->text, "Idle");
    EXPECT_EQ(image->color, Color(0.3f, 0.4f, 0.5f, 0.6f));
}

TEST_F(TweenControllerTest, ALabelAlreadyLoopingMustBeStoppedFirst) {
    platform::Text* label = Label("Status");
    Controller::LoopTyping(label, "Rec", "Recording", 0.5f);
    Typed(label, 2);
    const std::string before = label->text;
    // The refused call must leave both the label and the shared start text alone; otherwise a
    // later stop would write "Go" into a label that loops from "Rec".
    Controller::LoopTyping(label, "Go", "Going", 0.5f);
    EXPECT_EQ(label->text, before);
    EXPECT_EQ(Controller::Instance()->startText, "Rec");
    EXPECT_TRUE(log->Contains("TweenController: /Status is already typing in a loop; stop it before starting it again"));
    // Two frames before the refused call and two after it complete the first loop's four-frame
    // pass.
    EXPECT_EQ(Typed(label, 2).back(), "Recording") << "the first loop runs on";
}

TEST_F(TweenControllerTest, BlinkGoesToTheColourAndBackToWhiteUntilStopped) {
    platform::Image* image = Picture("Record");
    Controller::BlinkingFromWhiteToColor(image, Color::red, 0.5f);
    RunSeconds(0.5f);
    EXPECT_EQ(image->color, Color::red);
    RunSeconds(0.5f);
    EXPECT_EQ(image->color, Color::white);
    // Half of a pass. White and red both have a full red channel, so that stays at 1 while the
    // colour as a whole has left white.
    RunSeconds(0.25f);
    EXPECT_NE(image->color, Color::white);
    EXPECT_EQ(image->color.r, 1);
    Controller::StopBlinkingBackToWhite(image);
    EXPECT_EQ(image->color, Color::white);
    RunSeconds(0.5f);
    EXPECT_EQ(image->color, Color::white);
    EXPECT_TRUE(Controller::Instance()->blinkingSequences.empty());

    // After a stop the same image may blink again. The second call comes while that blink runs and
    // is refused, so the image reaches red and not blue.
    Controller::BlinkingFromWhiteToColor(image, Color::red, 0.5f);
    Controller::BlinkingFromWhiteToColor(image, Color::blue, 0.5f);
    EXPECT_TRUE(log->Contains("TweenController: /Record is already blinking; stop it before starting it again"));
    RunSeconds(0.5f);
    EXPECT_EQ(image->color, Color::red);
}

TEST_F(TweenControllerTest, LoopsDieWithTheirLabelAndWithTheController) {
    platform::Text* gone = Label("Gone");
    Controller::LoopTyping(gone, "a", "abc", 0.5f);
    platform::Image* image = Picture("Blinking");
    Controller::BlinkingFromWhiteToColor(image, Color::green, 0.5f);
    engine.Frame();
    EXPECT_EQ(platform::Tweens::ActiveCount(), 2u);
    platform::Destroy(&gone->gameObject());
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(platform::Tweens::ActiveCount(), 1u) << "the label's loop went with it";

    platform::Text* label = Label("Kept", "x");
    Controller::LoopTyping(label, "a", "abc", 0.5f);
    // The destroyed label's entry would make this 2 if it were still kept when a new loop starts.
    EXPECT_EQ(Controller::Instance()->loopTypingSequences.size(), 1u) << "the dead entry is dropped";
    // Two sequences are running here, the blink and the new typing loop, and both must end with
    // the controller.
    platform::Destroy(&Controller::Instance()->gameObject());
    engine.Frame();
    EXPECT_EQ(platform::Tweens::ActiveCount(), 0u);
    // Taken after the loops have ended. Destroying the controller leaves the label and the image
    // wherever they were, and they must not move from there.
    const std::string text = label->text;
    const Color color = image->color;
    RunSeconds(1);
    EXPECT_EQ(label->text, text);
    EXPECT_EQ(image->color, color);
}

TEST_F(TweenControllerTest, LoopTypingTweenTypesWhileEnabled) {
    platform::Text* label = Label("Dots", "...");
    auto* host = platform::CreateUiObject("Host");
    // Kept inactive until the fields are set, because the loop starts as soon as the component is
    // enabled and needs its label, texts and duration by then.
    host->SetActive(false);
    auto* loop = host->AddComponent<TesselKit::LoopTypingTween>();
    loop->loopText = label;
    loop->startText = "";
    loop->endText = "...";
    // Three frames a pass, so one dot appears with each frame.
    loop->duration = 0.375f;
    host->SetActive(true);
    EXPECT_EQ(label->text, "");
    // Typing the empty start text back over "..." keeps the dots until its end.
    EXPECT_EQ(Typed(label, 7), (std::vector<std::string>{".", "..", "...", "...", "...", "", "."}));
    // Disabling stops the loop through the controller: the label goes back to the empty start text
    // and its entry is removed. Enabling starts a new one.
    loop->SetEnabled(false);
    EXPECT_EQ(label->text, "");
    EXPECT_TRUE(Controller::Instance()->loopTypingSequences.empty());
    loop->SetEnabled(true);
    EXPECT_EQ(Controller::Instance()->loopTypingSequences.size(), 1u);
}

TEST_F(TweenControllerTest, SlidesMoveTheAnchoredPositionOnOneAxis) {
    // The cast is unchecked and relies on a UI object's transform being a RectTransform.
    auto* rect = static_cast<platform::RectTransform*>(&platform::CreateUiObject("Content")->transform());
    rect->SetAnchoredPosition({10, 20});
    auto x = ::TweenController::DoMoveX(rect, -300);
    ASSERT_TRUE(x);
    EXPECT_FLOAT_EQ(x->Duration(), 1);
    RunSeconds(0.5f);
    // Checks only that the slide is under way, so the test does not depend on the easing curve.
    EXPECT_GT(rect->anchoredPosition().x, -300);
    EXPECT_LT(rect->anchoredPosition().x, 10);
    RunSeconds(0.5f);
    EXPECT_EQ(rect->anchoredPosition(), platform::Vector2(-300, 20));
    ::TweenController::DoMoveY(rect, 55.5f, 0.25f);
    RunSeconds(0.25f);
    EXPECT_EQ(rect->anchoredPosition(), platform::Vector2(-300, 55.5f)) << "no snapping";
    EXPECT_FALSE(::TweenController::DoMoveX(nullptr, 1));
}

}  // namespace
