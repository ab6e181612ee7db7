/*
 * Checks immediate and routine-driven scene loading by counting frames until the active scene
 * changes. Tests start in scene "second" with a host that survives loads, because the loading
 * routine runs on it and must outlast the scene it replaces. A running switch, reported by a
 * static callback, or a pre-action on a given component can delay the activation.
 */
#include <gtest/gtest.h>

#include "FoundationTest.h"
#include "foundation/SceneLoader.h"
#include "foundation/TKGameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace {

class SceneLoaderTest : public foundation_test::SceneTest {
protected:
    SceneLoaderTest() {
        engine.scenes().LoadScene("second");
        engine.Frame();
        host = platform::SceneObject::Create("host")->AddComponent<TesselKit::TKGameObject>();
        platform::DontDestroyOnLoad(&host->gameObject());
    }
    // The callback is static, and one test stores a lambda that refers to its own locals; left in
    // place, it could be called after they are gone.
    ~SceneLoaderTest() override { SceneLoader::isSwitchRunning = nullptr; }
    // The frame (counted from now, 1 = the next) at the end of which `scene` became active.
    int FrameActive(const std::string& scene, int limit = 100) {
        for (int f = 1; f <= limit; ++f) {
            engine.Frame();
            if (ActiveScene() == scene) return f;
        }
        // The limit turns a scene that never activates into a failed check instead of an endless
        // loop.
        return -1;
    }
    TesselKit::TKGameObject* host = nullptr;
};

TEST_F(SceneLoaderTest, ImmediateLoadReplacesAtTheEndOfTheFrameOrAdds) {
    // The argument 1 adds the scene beside the current one, so the count goes from 1 to 2. The
    // call without it replaces both and brings the count back to 1.
    SceneLoader::LoadScene("third", 1);
    EXPECT_EQ(engine.scenes().sceneCount(), 1) << "nothing changes before the frame ends";
    engine.Frame();
    EXPECT_EQ(engine.scenes().sceneCount(), 2);
    SceneLoader::LoadScene("dino_ARVR_EasyAR");
    engine.Frame();
    EXPECT_EQ(engine.scenes().sceneCount(), 1);
    EXPECT_EQ(SceneLoader::GetActiveScene()->name(), "dino_ARVR_EasyAR");
    SceneLoader::LoadScene("nowhere");
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
}

TEST_F(SceneLoaderTest, WithoutASwitchTheSceneActivatesAsSoonAsItIsReady) {
    host->StartRoutine(SceneLoader::LoadSceneAsync("dino_ARVR_EasyAR"));
    EXPECT_EQ(FrameActive("dino_ARVR_EasyAR"), 1);
}

TEST_F(SceneLoaderTest, ARunningSwitchHoldsTheOldSceneUntilItEnds) {
    int switchFrames = 10;
    SceneLoader::isSwitchRunning = [&] { return switchFrames > 0; };
    host->StartRoutine(SceneLoader::LoadSceneAsync("dino_ARVR_EasyAR"));
    auto* counter = platform::SceneObject::Create("counter")->AddComponent<TesselKit::TKGameObject>();
    platform::DontDestroyOnLoad(&counter->gameObject());
    // The pointer is a parameter and not a capture on purpose: a coroutine keeps its parameters in
    // its own frame, while captures stay in the lambda object, a temporary that ends with this
    // statement.
    counter->StartRoutine([](int* left) -> platform::Routine {
        while (*left > 0) {
            co_await platform::NextFrame();
            --*left;
        }
    }(&switchFrames));
    // Nine frames bring the counter from 10 to 1, so the switch still counts as running at the end
    // of each.
    for (int f = 1; f <= 9; ++f) {
        engine.Frame();
        EXPECT_EQ(ActiveScene(), "second") << "frame " << f;
    }
    // The switch ends in frame 10; the loader sees it in the frame after and lets the scene in.
    EXPECT_EQ(FrameActive("dino_ARVR_EasyAR"), 2);
}

TEST_F(SceneLoaderTest, PreActionRunsOnItsComponentBeforeActivation) {
    std::vector<std::string> order;
    auto pre = [&order]() -> platform::Routine {
        // The outer lambda is a plain function and may capture; the inner one is the coroutine, so
        // it takes the pointer as a parameter.
        return [](std::vector<std::string>* o) -> platform::Routine {
            o->push_back("pre start " + std::to_string(platform::Time::frameCount()));
            for (int i = 0; i < 3; ++i) co_await platform::NextFrame();
            o->push_back("pre end " + std::to_string(platform::Time::frameCount()));
        }(&order);
    };
    const auto start = platform::Time::frameCount();
    host->StartRoutine(SceneLoader::LoadSceneAsync("dino_ARVR_EasyAR", 0, pre, host));
    // The pre-action starts at once and its three waits end in frame 3; the scene comes in one
    // frame later.
    EXPECT_EQ(FrameActive("dino_ARVR_EasyAR"), 4);
    EXPECT_EQ(order, (std::vector<std::string>{"pre start " + std::to_string(start),
                                               "pre end " + std::to_string(start + 3)}));
}

TEST_F(SceneLoaderTest, PreActionIsSkippedWithoutItsComponent) {
    bool ran = false;
    // With no component to run on, the pre-action is neither called nor waited for, so the scene
    // arrives as early as in a plain load.
    host->StartRoutine(SceneLoader::LoadSceneAsync(
        "dino_ARVR_EasyAR", 0, [&ran]() -> platform::Routine { ran = true; return {}; }, nullptr));
    EXPECT_EQ(FrameActive("dino_ARVR_EasyAR"), 1);
    EXPECT_FALSE(ran);
}

TEST_F(SceneLoaderTest, UnknownSceneEndsTheRoutineWithAnError) {
    auto handle = host->StartRoutine(SceneLoader::LoadSceneAsync("nowhere"));
    // The routine is over before StartRoutine returns, without a single frame having run.
    EXPECT_FALSE(handle.IsRunning());
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "second");
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
}

}  // namespace
