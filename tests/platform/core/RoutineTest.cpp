/*
 * Runs coroutines on a component and checks in which frame they resume and what ends them:
 * finishing, Stop, deactivation, destruction or an exception. StartRoutine runs the body up to its
 * first await, and later parts run inside Engine::Frame, which the tests call by hand. The
 * coroutine lambdas capture nothing and get their state as parameters, because parameters are
 * copied into the coroutine frame while captures would die with the temporary lambda.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {

// Each test routine writes the frame at which it passed each await.
struct Host : Component {
    std::vector<std::int64_t> marks;
    void Mark() { marks.push_back(Time::frameCount()); }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{0.1f}};  // ten frames a second: time is easy to read
    // Declared after engine, since members are initialised in order and the object needs a running
    // engine to be created in.
    Host* host = SceneObject::Create("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, RunsAtOnceUntilTheFirstAwait) {
    auto r = [](Host* h) -> Routine {
        h->Mark();
        co_await NextFrame();
        h->Mark();
        co_await NextFrame();
        h->Mark();
    };
    engine.Frame();  // frame 1
    RoutineHandle handle = host->StartRoutine(r(host));
    // The first mark is there before another frame has run, so it was made inside StartRoutine.
    EXPECT_EQ(host->marks, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(handle.IsRunning());
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(host->marks, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, EveryAwaitableResumesAtItsFrame) {
    struct Case {
        const char* name;
        std::function<Routine(Host*, bool*)> make;
        // Counted from the start in frame 1 with steps of 0.1 s: Seconds(0.3) gives 1 + 3 = 4 and
        // RealSeconds(0.5) gives 1 + 5 = 6. Seconds(0) still waits for the next frame.
        std::int64_t expectedFrame;  // started in frame 1
    };
    const std::vector<Case> cases = {
        {"NextFrame", [](Host* h, bool*) -> Routine { co_await NextFrame(); h->Mark(); }, 2},
        {"Seconds(0.3)", [](Host* h, bool*) -> Routine { co_await Seconds(0.3f); h->Mark(); }, 4},
        {"Seconds(0)", [](Host* h, bool*) -> Routine { co_await Seconds(0); h->Mark(); }, 2},
        {"RealSeconds(0.5)", [](Host* h, bool*) -> Routine { co_await RealSeconds(0.5f); h->Mark(); }, 6},
        {"EndOfFrame", [](Host* h, bool*) -> Routine { co_await EndOfFrame(); h->Mark(); }, 2},
        {"NextPhysicsStep", [](Host* h, bool*) -> Routine { co_await NextPhysicsStep(); h->Mark(); }, 2},
        {"Until", [](Host* h, bool* flag) -> Routine { co_await Until([flag] { return *flag; }); h->Mark(); }, 4},
        {"While", [](Host* h, bool* flag) -> Routine { co_await While([flag] { return !*flag; }); h->Mark(); }, 4},
        {"nested", [](Host* h, bool*) -> Routine {
             // The inner routine waits twice, so it ends in frame 3, and the outer one goes on in
             // that same frame without losing another.
             auto inner = []() -> Routine { co_await NextFrame(); co_await NextFrame(); };
             co_await inner();
             h->Mark();
         }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so the frame count starts again and the expected frames hold
        // for every row.
        Engine e{Engine::Options{0.1f}};
        Host* h = SceneObject::Create("h")->AddComponent<Host>();
        bool flag = false;
        e.Frame();  // frame 1; Update of frame 1 has run
        // Started between frames counts as frame 1 for the awaits.
        h->StartRoutine(c.make(h, &flag));
        // Runs on past the latest expected frame, 6, so a routine resumed twice would show up as a
        // second mark. The flag changes just before frame 4, which is when Until and While see it.
        for (int f = 2; f <= 8; ++f) {
            if (f == 4) flag = true;
            e.Frame();
        }
        ASSERT_EQ(h->marks.size(), 1u);
        EXPECT_EQ(h->marks[0], c.expectedFrame);
    }
}

TEST_F(RoutineTest, WaitingOnAnotherRoutineHandle) {
    RoutineHandle first = host->StartRoutine([]() -> Routine { co_await Seconds(0.2f); }());
    // The handle is passed by value and so lives in the waiter's own coroutine frame for as long
    // as it waits.
    host->StartRoutine([](Host* h, RoutineHandle other) -> Routine {
        co_await other;
        h->Mark();
    }(host, first));
    for (int i = 0; i < 5; ++i) engine.Frame();
    ASSERT_EQ(host->marks.size(), 1u);
    EXPECT_EQ(host->marks[0], 2);  // the first ends in frame 2 (0.2 s); its waiter goes on in the same pass
}

// Counts its destructions through a pointer, which makes the end of a coroutine's locals visible
// from outside.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

TEST_F(RoutineTest, StoppingDestroysTheFrameAtOnce) {
    int destroyed = 0;
    // Two coroutine frames are alive here, the outer one suspended on the inner. Stopping the
    // outer handle must destroy both, which gives the count of 2 before any further frame.
    RoutineHandle h = host->StartRoutine([](int* d) -> Routine {
        Guard g{d};
        auto inner = [](int* d2) -> Routine {
            Guard g2{d2};
            for (;;) co_await NextFrame();
        };
        co_await inner(d);
    }(&destroyed));
    engine.Frame();
    EXPECT_EQ(destroyed, 0);
    h.Stop();
    EXPECT_EQ(destroyed, 2) << "inner and outer locals are destroyed when stopped";
    EXPECT_FALSE(h.IsRunning());
    // Would resume a destroyed coroutine if the scheduler still held an entry for it.
    engine.Frame();
}

TEST_F(RoutineTest, AStoppedRoutineStopsItselfSafely) {
    int after = 0;
    host->StartRoutine([](Host* h, int* a) -> Routine {
        co_await NextFrame();
        // The routine stops itself while it is running, when its frame cannot be destroyed yet.
        // The first increment still happens, the second is never reached, and so the result is 1.
        h->StopAllRoutines();
        ++*a;  // still runs: the frame goes at the next suspension
        co_await NextFrame();
        ++*a;
    }(host, &after));
    for (int i = 0; i < 4; ++i) engine.Frame();
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    int ticks = 0;
    auto counter = [](int* t) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++*t;
        }
    };
    host->StartRoutine(counter(&ticks));
    engine.Frame();
    EXPECT_EQ(ticks, 1);
    host->SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(ticks, 2) << "disabling the component keeps its routines";
    host->SetEnabled(true);
    host->gameObject().SetActive(false);
    engine.Frame();
    // Activating the object again does not bring the routine back: the count stays at 2 through
    // one inactive and one active frame.
    host->gameObject().SetActive(true);
    engine.Frame();
    EXPECT_EQ(ticks, 2) << "deactivating the object stopped them";
}

TEST_F(RoutineTest, RoutineOnInactiveObjectDoesNotStart) {
    ScopedLogCapture log;
    host->gameObject().SetActive(false);
    // This body would finish at once if it ran, so the logged error is what tells a refused start
    // from a quick finish.
    RoutineHandle h = host->StartRoutine([]() -> Routine { co_return; }());
    EXPECT_FALSE(h);
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
}

TEST_F(RoutineTest, ExceptionStopsTheRoutineWithAnError) {
    ScopedLogCapture log;
    int after = 0;
    host->StartRoutine([](int* a) -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
        ++*a;
    }(&after));
    // The throw happens on the resume inside this call, which still returns normally; the
    // exception's text goes to the log.
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(log->Contains("Routine stopped by an exception: boom"));
}

TEST_F(RoutineTest, DestroyingTheComponentStopsItsRoutines) {
    int ticks = 0;
    host->StartRoutine([](int* t) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++*t;
        }
    }(&ticks));
    engine.Frame();
    Destroy(host);
    engine.Frame();  // Update phase runs the routine once more, then the end of frame frees it
    // Read after the frame that freed the component, so the check holds whether or not that frame
    // still ticked.
    const int seen = ticks;
    engine.Frame();
    EXPECT_EQ(ticks, seen);
}

}  // namespace
