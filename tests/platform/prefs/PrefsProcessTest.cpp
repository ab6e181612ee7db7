// The store seen from two processes, and a process killed while it writes.
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/folders/TestFolders.h"
#include "platform/prefs/PrefsStore.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A running prefs_child whose standard output the test reads.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        // argv[0] doubles as the path of the program to start; posix_spawn does not search PATH.
        args.insert(args.begin(), KESTREL_PREFS_CHILD);
        int fds[2];
        // Close-on-exec shuts both pipe ends in the child. The copy made by dup2 does not inherit
        // the flag, so standard output stays open.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // These pointers go into the strings of args, which must stay unchanged until the spawn is
        // done.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's write end is closed by now. If it stayed open, reading would not see the
        // end of the output after the child is gone.
        out_ = fds[0];
        if (rc != 0) {
            ADD_FAILURE() << "spawn " << argv[0] << ": " << std::strerror(rc);
            // Tells the destructor that there is no child to kill or wait for.
            pid_ = -1;
        }
    }
    ~Child() {
        // Still positive when a test returned early without Wait. Killing and collecting the child
        // here leaves no process behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) ::close(out_);
    }

    // Reads until `lines` complete lines have arrived (or the output ends).
    std::vector<std::string> ReadLines(std::size_t lines) {
        // Takes lines from pending_ before reading more, and leaves the surplus there. If
        // "0\n1\n2" arrives and one line is wanted, "0" is returned and "1\n2" waits for the next
        // call.
        std::vector<std::string> got;
        while (got.size() < lines) {
            auto nl = pending_.find('\n');
            if (nl != std::string::npos) {
                got.push_back(pending_.substr(0, nl));
                pending_.erase(0, nl + 1);
                continue;
            }
            char buffer[4096];
            ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Runs to the end of the output, then adds the last piece without a line end. The read mode
    // prints a bare value such as "jpn", which arrives entirely that way.
    std::string ReadAll() {
        std::string all;
        for (auto& line : ReadLines(SIZE_MAX)) all += line + "\n";
        return all + pending_;
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // The process id may be reused once collected, so it must not be signalled again.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

// Gives -1 for a child ended by a signal, which no exit code can equal.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(PrefsProcesses, EachSeesTheOthersValuesWhileBothHaveItOpen) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite";
    auto mine = PrefsStore::Open(file);
    ASSERT_TRUE(mine->SetString("lang", "jpn"));
    ASSERT_TRUE(mine->SetInt("vo_mode", 2));

    Child reader({"read", file.string(), "lang"});
    // Output is read before waiting, since a child blocked on a full pipe would not exit.
    EXPECT_EQ(reader.ReadAll(), "jpn");
    EXPECT_EQ(ExitCode(reader.Wait()), 0);

    Child missing({"read", file.string(), "c_dino"});
    EXPECT_EQ(missing.ReadAll(), "");
    EXPECT_EQ(ExitCode(missing.Wait()), 1);

    Child writer({"write", file.string(), "c_dino=trex", "lang=ara"});
    EXPECT_EQ(ExitCode(writer.Wait()), 0);
    // Read through the handle opened before the child wrote, so it must not answer from old
    // values.
    EXPECT_EQ(mine->GetString("c_dino"), "trex");
    EXPECT_EQ(mine->GetString("lang"), "ara");
    EXPECT_EQ(mine->GetInt("vo_mode"), 2);
}

// Every Set that returned in the killed process is in the file afterwards.
TEST(PrefsProcesses, KilledDuringABurstLosesNoReturnedWrite) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite";
    int reportedTotal = 0;
    // All rounds share one file, and each child counts from 0 again, overwriting the same keys
    // with the same values.
    for (std::size_t killAfter : {1u, 57u, 300u}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " reports");
        Child burst({"burst", file.string()});
        auto first = burst.ReadLines(killAfter);
        ASSERT_EQ(first.size(), killAfter) << "the child stopped early";
        burst.Kill();
        // Reports already in the pipe count too: their writes had returned.
        auto rest = burst.ReadLines(SIZE_MAX);
        int status = burst.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        first.insert(first.end(), rest.begin(), rest.end());

        auto store = PrefsStore::Open(file);
        int last = -1;
        for (const auto& line : first) {
            int n = std::stoi(line);
            EXPECT_EQ(n, last + 1) << "reports arrive in order";
            last = n;
            ASSERT_EQ(store->GetString("burst." + line), "value-" + line) << "returned write " << n << " lost";
        }
        // The child stores the count before it reports, so a kill between the two leaves the count
        // one ahead of the last report.
        EXPECT_GE(store->GetInt("count", -1), last);
        // The write under way when the kill came is there whole or not at all.
        std::string next = std::to_string(last + 1);
        if (store->HasKey("burst." + next)) {
            EXPECT_EQ(store->GetString("burst." + next), "value-" + next);
        }
        reportedTotal += static_cast<int>(first.size());
    }
    // At least 1 + 57 + 300 reports were read.
    EXPECT_GE(reportedTotal, 358);
}

}  // namespace
}  // namespace platform
