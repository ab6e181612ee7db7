/*
 * Starts real programs and checks that ended children are collected without blocking on running
 * ones. Start() adds a child to Running(), and Reap(), WaitAll() or the destruction of an Engine
 * takes it out again. The tests first wait until a child has ended but is still uncollected, so
 * the result does not depend on timing.
 */
#include "platform/device/ChildProcesses.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/folders/TestFolders.h"

namespace platform {
namespace {

// True once `pid` has ended, waiting for it without reaping it.
bool WaitEndedNotReaped(pid_t pid) {
    // WNOWAIT leaves the ended child as a zombie, so the code under test still has something to
    // collect.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0;
}

// ECHILD means the process is no longer a child of ours. For an ended but uncollected child this
// call would collect it and return false, so use it only after the step being tested.
bool IsReaped(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(ChildProcesses, ProgramsThatDoNotStartSayWhy) {
    const struct {
        std::vector<std::string> argv;
        const char* error;
    } cases[] = {
        {{}, "no program to start"},
        {{""}, "no program to start"},
        {{"kestrel-no-such-program", "x"}, "kestrel-no-such-program did not start: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ChildProcesses::Start(c.argv, &error));
        // Compares the beginning only, as the system's reason that follows the last message can
        // differ.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(ChildProcesses::Running().empty());
    }
}

// A child that runs until the test lets it go: cat blocks opening a fifo until a writer comes.
TEST(ChildProcesses, EndedChildrenAreReapedWithoutWaitingForRunningOnes) {
    testing::TempDir tmp;
    const auto fifo = tmp / "gate";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(ChildProcesses::Start({"cat", fifo.string()}));
    ASSERT_TRUE(ChildProcesses::Start({"true"}));
    // Running() keeps the order of starting: started[0] is cat and started[1] is true.
    const std::vector<pid_t> started = ChildProcesses::Running();
    ASSERT_EQ(started.size(), 2u);
    ASSERT_TRUE(WaitEndedNotReaped(started[1]));
    EXPECT_EQ(ChildProcesses::Reap(), 1u) << "the ended one is reaped, the running one is not waited for";
    EXPECT_TRUE(IsReaped(started[1]));
    EXPECT_EQ(ChildProcesses::Running(), std::vector<pid_t>{started[0]});

    const int gate = ::open(fifo.c_str(), O_WRONLY);  // cat opens its end, then reads the end of file
    ASSERT_GE(gate, 0);
    ::close(gate);
    // The write end has to be closed by now. While it is open, cat gets no end of file and this
    // call would wait forever.
    ChildProcesses::WaitAll();
    EXPECT_TRUE(ChildProcesses::Running().empty());
    EXPECT_TRUE(IsReaped(started[0]));
}

TEST(ChildProcesses, AClosingEngineReapsWhatEnded) {
    pid_t pid = 0;
    {
        Engine engine{Engine::Options{1.f / 60.f}};
        ASSERT_TRUE(ChildProcesses::Start({"true"}));
        pid = ChildProcesses::Running().at(0);
        // Without this wait the engine could close before the child ended and find nothing to
        // reap.
        ASSERT_TRUE(WaitEndedNotReaped(pid));
    }
    EXPECT_TRUE(ChildProcesses::Running().empty());
    EXPECT_TRUE(IsReaped(pid));
}

}  // namespace
}  // namespace platform
