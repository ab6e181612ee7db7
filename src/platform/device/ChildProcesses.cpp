/*
 * Starts programs and keeps their pids in one mutex-guarded list until waitpid has collected them.
 * Start first reaps what has ended, then spawns, records the pid and makes sure the current
 * engine, if there is one, reaps again at its shutdown.
 */
#include "platform/device/ChildProcesses.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/core/Engine.h"

extern char** environ;

namespace platform {
namespace {

struct Children {
    std::mutex mutex;
    std::vector<pid_t> running;
    std::vector<Engine*> engines;  // the engines that reap at their close
};

Children& State() {
    static Children* children = new Children();  // never destroyed: used at exit
    return *children;
}

// One waitpid per child; `options` 0 blocks until it ends. Called with the lock held.
void ReapLocked(Children& c, int options) {
    // Waits for each listed pid, not for -1, which would also collect children that other code
    // started and waits for itself.
    std::erase_if(c.running, [options](pid_t pid) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, options);
        } while (r < 0 && errno == EINTR);
        return r != 0;  // ended (reaped), or no such child any more
    });
}

void ReapAtClose(Children& c) {
    if (!Engine::HasCurrent()) return;
    Engine* engine = &Engine::Current();
    if (std::find(c.engines.begin(), c.engines.end(), engine) != c.engines.end()) return;
    c.engines.push_back(engine);
    engine->AtShutdown([engine] {
        Children& c = State();
        std::lock_guard lock(c.mutex);
        // Removed so that a later engine at the same address registers its own callback.
        std::erase(c.engines, engine);
        ReapLocked(c, WNOHANG);
    });
}

}  // namespace

bool ChildProcesses::Start(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty() || argv.front().empty()) {
        if (error) *error = "no program to start";
        return false;
    }
    std::vector<char*> args;
    // These pointers borrow from argv, which must stay unchanged until the spawn returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Children& c = State();
    std::lock_guard lock(c.mutex);
    ReapLocked(c, WNOHANG);
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (failed != 0) {
        if (error) *error = argv.front() + " did not start: " + std::strerror(failed);
        return false;
    }
    c.running.push_back(pid);
    ReapAtClose(c);
    return true;
}

std::size_t ChildProcesses::Reap() {
    Children& c = State();
    std::lock_guard lock(c.mutex);
    ReapLocked(c, WNOHANG);
    return c.running.size();
}

// Keeps the lock while it blocks: Start, Reap and Running on other threads wait until the last
// child has ended.
void ChildProcesses::WaitAll() {
    Children& c = State();
    std::lock_guard lock(c.mutex);
    ReapLocked(c, 0);
}

std::vector<pid_t> ChildProcesses::Running() {
    Children& c = State();
    std::lock_guard lock(c.mutex);
    return c.running;
}

}  // namespace platform
