#pragma once
// Helper programs the app starts and does not wait for (the browser for a link, the viewer for
// a shared file). No thread watches them: the ones that ended are reaped whenever another one
// starts and when an engine closes; what still runs when the app ends is left to the system.
#include <cstddef>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

class ChildProcesses {
public:
    // Starts argv[0] (looked up on PATH) with the rest as its arguments; false with `error`
    // (if given) when it does not start.
    static bool Start(const std::vector<std::string>& argv, std::string* error = nullptr);
    // Reaps the children that have ended, without waiting; returns how many still run.
    static std::size_t Reap();
    // Waits until every child has ended and is reaped.
    static void WaitAll();
    // The children started and not yet reaped.
    static std::vector<pid_t> Running();
};

}  // namespace platform
