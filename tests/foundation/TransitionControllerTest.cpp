/*
 * Checks scene loading through TransitionController: an asynchronous load with a progress slider,
 * an immediate load, lookup by name or build index, and a button that starts a load from an enum
 * value. The fixture loads "start" and runs a frame before it fetches the controller. The tests
 * then start loads, step frames and compare the panel, slider, label and active scene.
 */
#include <gtest/gtest.h>

#include "FoundationTest.h"
#include "foundation/ChangeSceneAsyncButton.h"
#include "foundation/TransitionController.h"
#include "platform/core/Scene.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using TesselKit::TransitionController;

namespace {

class TransitionControllerTest : public foundation_test::SceneTest {
protected:
    TransitionControllerTest() {
        engine.scenes().LoadScene("start");
        // The scene change takes effect while a frame runs, so the instance is fetched after it.
        engine.Frame();
        tc = TransitionController::Instance();
    }
    platform::SceneObject* Panel() const { return tc->loadScenePanel.get(); }
    platform::SceneObject* SliderObject() const { return &tc->progressSlider->gameObject(); }
    TransitionController* tc = nullptr;
};

TEST_F(TransitionControllerTest, ItsTemplateWiresPanelLabelAndSlider) {
    ASSERT_NE(tc, nullptr);
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(tc->loadingText.get(), nullptr);
    ASSERT_NE(tc->progressSlider.get(), nullptr);
    EXPECT_TRUE(Panel()->activeInHierarchy()) << "the template shows its panel";
    EXPECT_FALSE(tc->isAsyncLoading);
}

TEST_F(TransitionControllerTest, AsyncLoadReportsProgressAndHidesThePanelWhenDone) {
    // A value other than zero makes the reset at the start of the load visible.
    tc->progressSlider->SetValue(0.7f);
    tc->LoadSceneAsync("second", "Loading the library");
    EXPECT_TRUE(tc->isAsyncLoading);
    EXPECT_EQ(tc->loadingProgress, 0.f);
    EXPECT_EQ(tc->progressSlider->value(), 0.f);
    EXPECT_EQ(tc->loadingText->text, "Loading the library");
    EXPECT_TRUE(SliderObject()->activeSelf());

    std::vector<float> seen;
    int hiddenAt = -1;
    // The limit of five frames makes a load that never finishes fail the checks below instead of
    // looping for ever.
    for (int f = 1; f <= 5 && hiddenAt < 0; ++f) {
        engine.Frame();
        seen.push_back(tc->progressSlider->value());
        if (!Panel()->activeSelf()) hiddenAt = f;
        if (tc->isAsyncLoading) {
            EXPECT_TRUE(Panel()->activeSelf());
        }
    }
    // The load is staged and activated at the end of the first frame; the second sees it done.
    EXPECT_EQ(seen, (std::vector<float>{0.f, 1.f}));
    // Frame 1 leaves the slider at 0 while the scene is activated; frame 2 sets it to 1 and hides
    // the panel, which ends the loop with two values seen.
    EXPECT_EQ(hiddenAt, 2);
    EXPECT_FALSE(tc->isAsyncLoading);
    EXPECT_EQ(tc->loadingProgress, 1.f);
    EXPECT_EQ(ActiveScene(), "second");
    EXPECT_EQ(TransitionController::Instance(), tc) << "it survived the change";
}

TEST_F(TransitionControllerTest, ImmediateLoadNeverShowsTheSlider) {
    // Shown on purpose, so that the check after the call proves the immediate load hides it.
    SliderObject()->SetActive(true);
    tc->LoadScene(2, "Please wait");
    EXPECT_FALSE(SliderObject()->activeSelf());
    EXPECT_FALSE(Panel()->activeSelf());
    EXPECT_EQ(tc->loadingText->text, "Please wait");
    EXPECT_FALSE(tc->isAsyncLoading);
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "second");
    EXPECT_FALSE(SliderObject()->activeSelf());
}

TEST_F(TransitionControllerTest, NamesResolveToBuildIndexesAndUnknownNamesChangeNothing) {
    tc->LoadSceneAsync("nowhere", "x");
    EXPECT_FALSE(tc->isAsyncLoading);
    // The unknown name is reported once, and no load begins.
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
    tc->LoadScene("dino_ARVR_EasyAR");
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "dino_ARVR_EasyAR");
    tc->LoadSceneAsync(9, "");  // no such build index: nothing to wait for
    EXPECT_FALSE(tc->isAsyncLoading);
}

TEST_F(TransitionControllerTest, ChangeSceneAsyncButtonLoadsByItsSceneValue) {
    auto* button = platform::SceneObject::Create("Button")->AddComponent<TesselKit::ChangeSceneAsyncButton>();
    button->scene = TesselKit::Enum::Scene::CAMERA;  // build index 2
    button->OnClick();
    EXPECT_TRUE(tc->isAsyncLoading);
    EXPECT_EQ(tc->loadingText->text, "");
    // Two frames are enough for the same reason as in the progress test: one activates the scene,
    // the next notices it.
    engine.RunFrames(2);
    EXPECT_EQ(ActiveScene(), "second");
    EXPECT_FALSE(tc->isAsyncLoading);
}

}  // namespace
