#include <gtest/gtest.h>

#include "FoundationTest.h"
#include "foundation/PermissionManager.h"
#include "foundation/SplashLogo.h"
#include "foundation/TKGameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

class SplashLogoTest : public foundation_test::SceneTest {
protected:
    SplashLogoTest() {
        host = platform::SceneObject::Create("host")->AddComponent<TesselKit::TKGameObject>();
        image = platform::CreateUiObject("Logo")->AddComponent<platform::Image>();
        engine.Frame();  // fades start inside a running frame, with its frame time
    }
    // Runs a fade to its end; returns the frames it took.
    int Fade(float from, float target, float duration = 0.8f) {
        image->color = platform::Color(0.2f, 0.4f, 0.6f, from);
        auto handle = host->StartRoutine(SplashLogo::StartFade(image, target, duration));
        int frames = 0;
        while (handle.IsRunning() && frames < 1000) {
            engine.Frame();
            ++frames;
        }
        return frames;
    }
    TesselKit::TKGameObject* host = nullptr;
    platform::Image* image = nullptr;
};

TEST_F(SplashLogoTest, FadeInEndsAtFullAlphaPaintedBlack) {
    // At 60 frames a second the alpha passes 0.995 with the 48th step (0.8 s).
    EXPECT_EQ(Fade(0, 1), 48);
    EXPECT_GE(image->color.a, 0.995f);
    EXPECT_LE(image->color.a, 1.f);
    EXPECT_EQ(image->color.r, 0.f);
    EXPECT_EQ(image->color.g, 0.f);
    EXPECT_EQ(image->color.b, 0.f);
}

TEST_F(SplashLogoTest, FadeOutEndsNearZero) {
    EXPECT_EQ(Fade(1, 0), 48);
    EXPECT_LE(image->color.a, 0.005f);
    EXPECT_GE(image->color.a, 0.f);
}

TEST_F(SplashLogoTest, FadeStepsLinearlyWithFrameTime) {
    image->color = platform::Color(1, 1, 1, 0);
    host->StartRoutine(SplashLogo::StartFade(image, 1, 0.8f));
    // The first step happens as the fade starts, with the frame time of the frame it runs in.
    EXPECT_NEAR(image->color.a, (1.f / 60.f) / 0.8f, 1e-5);
    engine.RunFrames(23);
    EXPECT_NEAR(image->color.a, 24 * (1.f / 60.f) / 0.8f, 1e-4);
}

TEST_F(SplashLogoTest, FadesThatHaveNothingToDoOrOtherTargetsEnd) {
    EXPECT_EQ(Fade(1, 1), 0) << "already there: the colour is not even touched";
    EXPECT_EQ(image->color.r, 0.2f);
    EXPECT_EQ(Fade(0, 0), 0);
    // Down to a middle value: ends within 0.005 of it (the plain "target - 0.005" limit never would).
    EXPECT_LT(Fade(1, 0.5f), 60);
    EXPECT_NEAR(image->color.a, 0.5f, 0.0051f);
    EXPECT_EQ(Fade(0, 1, 0), 1) << "no duration: one step";
    EXPECT_EQ(image->color.a, 1.f);
}

TEST_F(SplashLogoTest, FadeOfAVanishedImageStops) {
    image->color.a = 0;
    auto handle = host->StartRoutine(SplashLogo::StartFade(image, 1, 0.8f));
    platform::Destroy(&image->gameObject());
    engine.RunFrames(3);
    EXPECT_FALSE(handle.IsRunning());
}

class SplashSequenceTest : public SplashLogoTest {
protected:
    SplashSequenceTest() {
        splash = platform::SceneObject::Create("Splash")->AddComponent<SplashLogo>();
        background = platform::CreateUiObject("Background")->AddComponent<platform::Image>();
        splash->main = image;
        splash->background = background;
        splash->backgroundColor = platform::Color(0.1f, 0.2f, 0.3f, 1);
        image->color.a = 0;
        splash->OnSplashDone.AddListener([this] { doneAt = platform::Time::frameCount(); });
        platform::SceneObject::Create("PM")->AddComponent<PermissionManager>();
    }
    std::int64_t FrameOf(const std::string& line) const {
        for (const auto& l : const_cast<platform::ScopedLogCapture&>(log)->Lines())
            if (l.text == line) return l.frame;
        return -1;
    }
    SplashLogo* splash = nullptr;
    platform::Image* background = nullptr;
    std::int64_t doneAt = -1;
};

TEST_F(SplashSequenceTest, EachLogoFadesInStaysAndFadesOutThenPermissionsAndBackground) {
    splash->sprites = {{nullptr, 0.5f}, {nullptr, 0.25f}};
    engine.Frame();  // Start paints the background
    EXPECT_EQ(background->color, splash->backgroundColor);
    splash->ShowSplashInit();
    const auto begin = platform::Time::frameCount();
    FramesUntil([&] { return doneAt >= 0; });
    // Per logo: 48 frames in, its duration, 48 frames out; then the permission check, and 48
    // frames of background fade. The waits resume in the first frame they are over.
    const std::int64_t checkAt = FrameOf("Camera Permission True");
    ASSERT_GT(checkAt, 0);
    const std::int64_t expectedCheck = begin + 48 + 30 + 48 + 48 + 15 + 48;
    EXPECT_EQ(checkAt, expectedCheck);
    EXPECT_EQ(doneAt, checkAt + 48);
    EXPECT_LE(background->color.a, 0.005f);
    EXPECT_EQ(background->color.r, 0.f) << "the fade paints black";
    EXPECT_LE(image->color.a, 0.005f);
}

TEST_F(SplashSequenceTest, AnEmptyListChecksAtOnceThenFadesTheBackground) {
    engine.Frame();
    splash->ShowSplashInit();
    const auto begin = platform::Time::frameCount();
    EXPECT_EQ(FrameOf("Camera Permission True"), begin) << "checked as the sequence starts";
    FramesUntil([&] { return doneAt >= 0; });
    EXPECT_EQ(doneAt, begin + 48);
}

TEST_F(SplashSequenceTest, WithoutPermissionManagerTheSequenceStillEnds) {
    platform::Destroy(&PermissionManager::instance()->gameObject());
    engine.Frame();
    splash->ShowSplashInit();
    FramesUntil([&] { return doneAt >= 0; });
    EXPECT_GE(doneAt, 0);
    EXPECT_EQ(log->Texts(platform::LogLevel::Warning).size(), 1u);
}

}  // namespace
