/*
 * Runs the UI tweens and the image fade on real scene objects, at 0.125 s per frame. That step is
 * an exact binary fraction, so durations such as 0.25, 0.5 and 0.75 s are whole numbers of frames
 * and many results can be compared exactly. The tests read text, colour, position and scale back
 * from the components after each step, then check what happens when the objects are destroyed.
 */
#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/tween/ImageFade.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

class UiTweensTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{0.125f}};
    // Built from engine, so it must stay declared after it; members are also destroyed in reverse
    // order, so modules goes first.
    kestrel_test::Modules modules{engine};
    Text* Label(const std::string& text) {
        auto* label = CreateUiObject("Label")->AddComponent<Text>();
        label->text = text;
        return label;
    }
    // Entry i is the text after i + 1 frames.
    std::vector<std::string> Typed(Text* label, int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            engine.Frame();
            seen.push_back(label->text);
        }
        return seen;
    }
};

TEST_F(UiTweensTest, TypingKeepsRichTextTagsWholeAndClosed) {
    Text* label = Label("");
    // Only the six visible characters of "Rec on" count, one for each of the six frames. A tag
    // appears whole with the first character inside it, and its closing tag is added at once.
    UiTweens::TypeText(label, "<b>Rec</b> <color=#ff0000>on</color>", 0.75f);
    EXPECT_EQ(Typed(label, 6), (std::vector<std::string>{"<b>R</b>", "<b>Re</b>", "<b>Rec</b>", "<b>Rec</b> ",
                                                         "<b>Rec</b> <color=#ff0000>o</color>",
                                                         "<b>Rec</b> <color=#ff0000>on</color>"}));
    // Angle brackets that are no tag are typed like any character.
    Text* plain = Label("");
    UiTweens::TypeText(plain, "a<z>", 0.5f);
    EXPECT_EQ(Typed(plain, 4), (std::vector<std::string>{"a", "a<", "a<z", "a<z>"}));
}

TEST_F(UiTweensTest, ColourSlideAndScaleReachTheirTargets) {
    auto* obj = CreateUiObject("Panel");
    auto* image = obj->AddComponent<Image>();
    auto* rect = static_cast<RectTransform*>(&obj->transform());
    rect->SetAnchoredPosition({0, 40});
    UiTweens::ColorTo(image, Color(1, 0, 0, 0.5f), 0.5f)->SetEase(Ease::Linear);
    UiTweens::AnchorPosX(rect, 100, 0.5f)->SetEase(Ease::Linear);
    UiTweens::ScaleTo(&obj->transform(), 3, 0.5f)->SetEase(Ease::OutSine);
    engine.Frame();
    engine.Frame();
    EXPECT_NEAR(image->color.g, 0.5f, 1e-5);
    EXPECT_NEAR(image->color.a, 0.75f, 1e-5);
    EXPECT_NEAR(rect->anchoredPosition().x, 50, 1e-4);
    EXPECT_EQ(rect->anchoredPosition().y, 40);
    // Ease-out sine at half time is sin(45°), about 0.7071, applied to the distance from 1 to 3.
    EXPECT_NEAR(obj->transform().localScale().x, 1 + 2 * 0.70710678f, 1e-4) << "ease-out sine at half time";
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(image->color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(rect->anchoredPosition(), Vector2(100, 40));
    EXPECT_EQ(obj->transform().localScale(), Vector3(3, 3, 3));

    // From 40 to 10.4 in two frames: halfway is 25.2, written as 25, and the end value is rounded
    // too, to 10.
    UiTweens::AnchorPosY(rect, 10.4f, 0.25f, true)->SetEase(Ease::Linear);
    engine.Frame();
    EXPECT_EQ(rect->anchoredPosition().y, 25) << "snapping rounds each step";
    engine.Frame();
    EXPECT_EQ(rect->anchoredPosition().y, 10);
    // A null component gives a handle that tests false, so check it before chaining calls such as
    // SetEase().
    EXPECT_FALSE(UiTweens::ColorTo(nullptr, Color::red, 1));
    EXPECT_FALSE(UiTweens::TypeText(nullptr, "x", 1));
}

TEST_F(UiTweensTest, TweensDieWithTheirObjectAlsoInsideASequenceWithAnotherTarget) {
    Text* label = Label("");
    auto* keeper = SceneObject::Create("Keeper");
    auto seq = Tweens::NewSequence();
    seq->Append(UiTweens::TypeText(label, "abcd", 0.5f));
    seq->Append(UiTweens::TypeText(label, "", 0.5f));
    // The parts follow the label but the sequence follows keeper, so destroying the label must
    // leave the endless sequence active until keeper goes.
    seq->SetTarget(keeper).SetLoops(-1);
    auto lone = UiTweens::ColorTo(label, Color::red, 1);
    engine.Frame();
    Destroy(&label->gameObject());
    engine.Frame();
    engine.RunFrames(10);  // the sequence drives parts whose label is gone: no writes, no crash
    EXPECT_FALSE(lone->IsActive());
    EXPECT_TRUE(seq->IsActive());
    Destroy(keeper);
    engine.RunFrames(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(UiTweensTest, ImageFadeChangesOnlyTheAlphaUnlessToldToPaint) {
    auto* image = CreateUiObject("Logo")->AddComponent<Image>();
    auto* host = CreateUiObject("Host")->AddComponent<Image>();  // any component runs the routine
    image->color = Color(0.25f, 0.5f, 0.75f, 1);
    host->StartRoutine(FadeImageAlpha(image, 0, 0.5f));
    std::vector<float> alphas;
    for (int i = 0; i < 5; ++i) {
        engine.Frame();
        alphas.push_back(image->color.a);
        EXPECT_EQ(image->color.r, 0.25f);
        EXPECT_EQ(image->color.b, 0.75f);
    }
    // Four frames take the alpha from 1 to 0 in steps of 0.25; the fifth entry shows it stays
    // there.
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0, 0})) << "it ends at the target";
    EXPECT_EQ(engine.routines().Count(), 0u);

    // With a colour given, the fade also replaces red, green and blue, while alpha returns to 1 in
    // two frames.
    host->StartRoutine(FadeImageAlpha(image, 1, 0.25f, Color::black));
    engine.RunFrames(2);
    EXPECT_EQ(image->color, Color(0, 0, 0, 1));
}

}  // namespace
