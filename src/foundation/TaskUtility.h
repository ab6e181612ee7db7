#pragma once
// Delayed calls off the main thread. Nothing in the app uses them; a callback that touches scene
// objects must not be given to DelayedCall.
#include <functional>
#include <future>

namespace TesselKit {

class TaskUtility {
public:
    // On a worker thread: waits `delay` seconds, calls `callback`, logs "Task successfully run";
    // then logs "DelayedCall Done" and completes the returned future. An exception of the callback
    // ends the future with that exception. Dropping the future does not wait for it.
    static std::shared_future<void> DelayedCall(float delay, std::function<void()> callback);
    // Blocks the calling thread for `delay` seconds, then calls `callback` if there is one.
    static void ThreadSleep(float delay, const std::function<void()>& callback);
};

}  // namespace TesselKit
