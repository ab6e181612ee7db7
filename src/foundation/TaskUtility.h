#pragma once
// Delayed calls off the main thread. Nothing in the app uses them; a callback that touches scene
// objects must not be given to DelayedCall.
#include <cstddef>
#include <functional>
#include <future>

namespace TesselKit {

class TaskUtility {
public:
    // On the worker thread: waits `delay` seconds, calls `callback`, logs "Task successfully run";
    // then logs "DelayedCall Done" and completes the returned future. An exception of the callback
    // ends the future with that exception. Dropping the future does not wait for it. Calls run
    // one after another, by due time (calls due together in the order they were made).
    static std::shared_future<void> DelayedCall(float delay, std::function<void()> callback);
    // Blocks the calling thread for `delay` seconds, then calls `callback` if there is one.
    static void ThreadSleep(float delay, const std::function<void()>& callback);

    // Ends the worker: calls still waiting are dropped (their futures fail with "DelayedCall
    // cancelled: the app is closing"), a call that is running finishes, the thread is joined.
    // Runs when the engine that was current at a DelayedCall closes, and at exit; a later
    // DelayedCall starts a new worker. Not for use from inside a delayed call.
    static void Shutdown();
    static bool HasWorker();
    static std::size_t PendingCalls();

    // The time delays are measured in, in seconds; empty for the steady clock. With a clock of
    // its own the worker looks at it again only when told, through ClockMoved.
    static void SetClock(std::function<double()> now);
    static void ClockMoved();
};

}  // namespace TesselKit
