/*
 * Posts work from a second thread and checks that the engine runs it in its next frame, or drops
 * it when the engine closes first. Both tests join the thread before going on, so the queue is
 * filled by then and the captured locals are never used by two threads at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"

using namespace platform;

namespace {

// Work from other threads runs at the start of the next frame, on the main thread, in order.
TEST(MainThreadTest, PostedWorkRunsAtTheNextFrameOnTheMainThreadInOrder) {
    Engine engine{Engine::Options{1.f / 60.f}};
    std::vector<int> ran;
    std::vector<bool> onMain;
    std::thread worker([&] {
        EXPECT_FALSE(MainThread::IsCurrent());
        for (int i = 0; i < 3; ++i)
            MainThread::Post([&, i] {
                ran.push_back(i);
                onMain.push_back(MainThread::IsCurrent());
                if (i == 2) MainThread::Post([&] { ran.push_back(99); });  // waits for the frame after
            });
    });
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    engine.Frame();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
    engine.Frame();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 99}));
}

TEST(MainThreadTest, WorkLeftWhenTheLastEngineClosesIsDropped) {
    int ran = 0;
    {
        Engine engine{Engine::Options{1.f / 60.f}};
        std::thread([&] { MainThread::Post([&] { ++ran; }); }).join();
    }
    // A queue that outlasted the first engine would run its leftover in this engine's first frame
    // and raise ran to 1.
    Engine next{Engine::Options{1.f / 60.f}};
    next.Frame();
    EXPECT_EQ(ran, 0);
}

}  // namespace
