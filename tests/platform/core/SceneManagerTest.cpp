/*
 * Steps a real Engine frame by frame and checks when scene changes take effect, what survives them
 * and what a refused request leaves alone. An accepted load only queues the change, and
 * engine.Frame() carries it out at its end, so the tests ask, step frames and then look at the
 * active scene, at objects found by name and at the shared Calls() record. Each test starts from
 * the three-entry fixture index with no scene loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Recorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

using namespace platform;
using testing_support::Calls;

namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on with an index
        // that did not load.
        ASSERT_TRUE(engine.scenes().LoadIndex(std::string(KESTREL_TEST_FIXTURES) + "/content/scenes"));
        Calls().clear();
    }
    Engine engine{Engine::Options{1.f / 60.f}};
    // Must stay below engine: members are initialised in order of declaration, and this reference
    // is taken from engine.
    SceneManager& sm = engine.scenes();
};

TEST_F(SceneManagerTest, IndexGivesNamesAndBuildIndexes) {
    ASSERT_EQ(sm.sceneCountInBuildSettings(), 3);
    EXPECT_EQ(sm.Entry(0)->name, "first");
    EXPECT_EQ(sm.Entry("second")->buildIndex, 1);
    EXPECT_EQ(sm.Entry(7), nullptr);
}

TEST_F(SceneManagerTest, SingleLoadReplacesAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    ASSERT_TRUE(sm.LoadScene(0));
    EXPECT_EQ(sm.sceneCount(), 0) << "the change waits for the end of the frame";
    engine.Frame();
    ASSERT_NE(sm.GetActiveScene(), nullptr);
    EXPECT_EQ(sm.GetActiveScene()->name(), "first");
    SceneObject* keeper = SceneObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    // Ref turns false once its object is destroyed, so it can be tested after the load, when a raw
    // pointer to a destroyed object could not be used.
    Ref<SceneObject> keeperRef = keeper;
    Ref<SceneObject> firstObj = SceneObject::Find("FirstThing");
    ASSERT_TRUE(firstObj);

    ASSERT_TRUE(sm.LoadScene("second"));
    engine.Frame();
    EXPECT_EQ(sm.GetActiveScene()->name(), "second");
    EXPECT_FALSE(firstObj) << "objects of the replaced scene are gone";
    EXPECT_TRUE(keeperRef);
    EXPECT_NE(SceneObject::Find("keeper"), nullptr);
    auto calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "first.OnDestroy"), calls.end());
}

TEST_F(SceneManagerTest, AdditiveLoadAddsAScene) {
    sm.LoadScene("first");
    engine.Frame();
    sm.LoadScene("second", 1);
    engine.Frame();
    EXPECT_EQ(sm.sceneCount(), 2);
    EXPECT_EQ(sm.GetActiveScene()->name(), "first") << "an added scene does not become active";
    EXPECT_NE(SceneObject::Find("FirstThing"), nullptr);
    EXPECT_NE(SceneObject::Find("SecondThing"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadIsHeldUntilActivationIsAllowed) {
    // This load replaces the loaded scenes, as LoadScene() does without a mode; it differs in
    // handing back an operation that can be held at 0.9.
    auto op = sm.LoadSceneAsync("second");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(SceneObject::Find("SecondThing"), nullptr);
    EXPECT_TRUE(Calls().empty()) << "nothing of a held scene runs";

    // A routine waiting on the operation resumes the frame after it is done.
    struct Waiter : Component {
        std::int64_t resumedAt = -1;
    };
    SceneObject* holder = SceneObject::Create("holder");
    // The load still pending replaces scenes, so without this the waiting component would go
    // before its routine could resume.
    DontDestroyOnLoad(holder);
    auto* w = holder->AddComponent<Waiter>();
    // The pointers come in as parameters because a coroutine keeps copies of those in its frame.
    // Captures would live in the lambda, a temporary that is gone after this statement.
    w->StartRoutine([](Waiter* self, std::shared_ptr<SceneLoadOperation> o) -> Routine {
        co_await o;
        self->resumedAt = Time::frameCount();
    }(w, op));

    op->allowSceneActivation = true;
    // With frame = 10, the first Frame() runs as 11 and finishes the load, and the second runs as
    // 12 and resumes the routine, hence frame + 2.
    const auto frame = Time::frameCount();
    engine.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(SceneObject::Find("SecondThing"), nullptr);
    engine.Frame();
    EXPECT_EQ(w->resumedAt, frame + 2);
}

TEST_F(SceneManagerTest, UnknownAndBrokenScenesLogAndChangeNothing) {
    sm.LoadScene("first");
    engine.Frame();
    ScopedLogCapture log;
    EXPECT_FALSE(sm.LoadScene("nowhere"));
    EXPECT_EQ(sm.LoadSceneAsync(42), nullptr);
    // The name is in the index, so the request is accepted; the bad content is noticed only when
    // the frame carries the load out. That makes it the third error, after the unknown name and
    // the unknown index 42.
    ASSERT_TRUE(sm.LoadScene("broken"));
    engine.Frame();
    EXPECT_EQ(sm.GetActiveScene()->name(), "first") << "a broken file leaves the current scene in place";
    EXPECT_NE(SceneObject::Find("FirstThing"), nullptr);
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[2].find("broken.json"), std::string::npos);
}

TEST_F(SceneManagerTest, IndexEntriesOutsideTheScenesFolderAreRefusedAndTheIndexInUseStays) {
    const std::vector<std::string> entries = {
        R"("../../../../etc/passwd")",
        R"({"name": "x", "file": "/etc/passwd"})",
        R"({"name": "x", "file": "sub/../../outside.json"})",
        R"({"name": "x", "file": ""})",
    };
    const auto dir = std::filesystem::path(::testing::TempDir()) / "kestrel_bad_index";
    std::filesystem::create_directories(dir);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry);
        // The temporary stream is destroyed at the end of this statement, which writes the file
        // out before LoadIndex() reads it. The valid "first" ahead of the bad entry shows that one
        // bad entry rejects the whole index, not just itself.
        std::ofstream(dir / "index.json") << R"({"scenes": ["first", )" << entry << "]}";
        ScopedLogCapture log;
        EXPECT_FALSE(sm.LoadIndex(dir.string()));
        auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("outside the scenes folder"), std::string::npos) << errors[0];
        ASSERT_EQ(sm.sceneCountInBuildSettings(), 3) << "the good index stays in use";
        EXPECT_EQ(sm.Entry("second")->buildIndex, 1);
    }
    ASSERT_TRUE(sm.LoadScene("first"));
    engine.Frame();
    EXPECT_EQ(sm.GetActiveScene()->name(), "first") << "scenes still load from the folder of the good index";
    std::filesystem::remove_all(dir);
}

}  // namespace
