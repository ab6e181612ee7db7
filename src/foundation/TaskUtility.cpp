/*
 * Runs delayed callbacks on one worker thread that is started on demand. DelayedCall queues a call
 * under the mutex and wakes the worker; Work picks the earliest due, waits for its time and runs
 * it with the mutex released, so a callback may queue further calls. The queue, clock and thread
 * handle live in one DelayedCalls, guarded by its mutex. Shutdown empties the queue, joins the
 * worker and fails the dropped futures.
 */
#include "foundation/TaskUtility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace TesselKit {
namespace {

struct Call {
    // A point in time on the clock that Now reads, not a delay.
    double due;
    std::function<void()> callback;
    std::shared_ptr<std::promise<void>> promise;
};

struct DelayedCalls {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Call> pending;  // in the order made; the earliest due runs first
    std::function<double()> clock;
    std::thread worker;
    bool stopping = false;
    bool exitHooked = false;
    std::vector<platform::Engine*> engines;  // the engines that end the worker when they close
};

DelayedCalls& State() {
    static DelayedCalls* calls = new DelayedCalls();  // never destroyed: the exit hook uses it
    return *calls;
}

// A negative or not-a-number delay waits nothing; an endless one is capped at a day.
double SecondsOf(float seconds) {
    // Written as a negation because every comparison with not-a-number is false, which sends it
    // here too.
    if (!(seconds > 0)) return 0;
    return std::min(seconds, 86400.f);
}

// Call with the mutex held, since SetClock replaces the clock under it. An installed clock
// therefore must not call TaskUtility methods that take the lock.
double Now(const DelayedCalls& s) {
    if (s.clock) return s.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An empty callback still completes the future.
void RunCall(Call& call) {
    try {
        if (call.callback) call.callback();
        platform::Log::Info("Task successfully run");
    } catch (...) {
        call.promise->set_exception(std::current_exception());
        return;
    }
    platform::Log::Info("DelayedCall Done");
    call.promise->set_value();
}

void Work(DelayedCalls& s) {
    std::unique_lock lock(s.mutex);
    while (!s.stopping) {
        if (s.pending.empty()) {
            s.wake.wait(lock);
            continue;
        }
        // min_element returns the first of equal elements, so calls due together run in the order
        // made.
        const auto next = std::min_element(s.pending.begin(), s.pending.end(),
                                           [](const Call& a, const Call& b) { return a.due < b.due; });
        const double left = next->due - Now(s);
        if (left > 0) {
            // An installed clock says nothing about real time, so the worker sleeps until
            // notified. With the steady clock, a call due at 12.5 seen at 10 waits up to 2.5
            // seconds, less if a notification comes.
            if (s.clock)
                s.wake.wait(lock);
            else
                s.wake.wait_for(lock, std::chrono::duration<double>(left));
            continue;
        }
        // Taken out of the list before unlocking, because the list may change while the callback
        // runs.
        Call call = std::move(*next);
        s.pending.erase(next);
        lock.unlock();
        RunCall(call);
        lock.lock();
    }
}

// Needs the mutex held. The exit hook is registered once, and an engine once for as long as it is
// listed.
void HookShutdown(DelayedCalls& s) {
    if (!s.exitHooked) {
        s.exitHooked = true;
        std::atexit([] { TaskUtility::Shutdown(); });
    }
    if (!platform::Engine::HasCurrent()) return;
    platform::Engine* engine = &platform::Engine::Current();
    if (std::find(s.engines.begin(), s.engines.end(), engine) != s.engines.end()) return;
    s.engines.push_back(engine);
    engine->AtShutdown([engine] {
        {
            // This block must end before Shutdown, which locks the same non-recursive mutex.
            // Removing the engine lets a later one at the same address be hooked again.
            DelayedCalls& s = State();
            std::lock_guard lock(s.mutex);
            std::erase(s.engines, engine);
        }
        TaskUtility::Shutdown();
    });
}

}  // namespace

std::shared_future<void> TaskUtility::DelayedCall(float delay, std::function<void()> callback) {
    auto promise = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = promise->get_future().share();
    DelayedCalls& s = State();
    std::lock_guard lock(s.mutex);
    HookShutdown(s);
    // A delay of 2 made at clock time 100 is due at 102.
    s.pending.push_back(Call{Now(s) + SecondsOf(delay), std::move(callback), std::move(promise)});
    if (!s.worker.joinable()) s.worker = std::thread([&s] { Work(s); });
    s.wake.notify_all();
    return done;
}

void TaskUtility::Shutdown() {
    DelayedCalls& s = State();
    std::vector<Call> dropped;
    std::thread worker;
    {
        std::lock_guard lock(s.mutex);
        // A thread cannot join itself, so a call from the worker is refused before anything
        // changes.
        if (s.worker.joinable() && s.worker.get_id() == std::this_thread::get_id()) {
            platform::Log::Error("TaskUtility::Shutdown is not for use from inside a delayed call");
            return;
        }
        s.stopping = true;
        dropped.swap(s.pending);
        worker = std::move(s.worker);
    }
    s.wake.notify_all();
    // Joined without the mutex, which the worker needs in order to see `stopping` and leave its
    // loop.
    if (worker.joinable()) worker.join();
    {
        std::lock_guard lock(s.mutex);
        s.stopping = false;
        // A call made from another thread while the worker stopped still gets its worker.
        if (!s.pending.empty() && !s.worker.joinable()) s.worker = std::thread([&s] { Work(s); });
    }
    for (Call& call : dropped)
        call.promise->set_exception(
            std::make_exception_ptr(std::runtime_error("DelayedCall cancelled: the app is closing")));
}

bool TaskUtility::HasWorker() {
    DelayedCalls& s = State();
    std::lock_guard lock(s.mutex);
    return s.worker.joinable();
}

std::size_t TaskUtility::PendingCalls() {
    DelayedCalls& s = State();
    std::lock_guard lock(s.mutex);
    return s.pending.size();
}

void TaskUtility::SetClock(std::function<double()> now) {
    DelayedCalls& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Calls already waiting keep the time they have left.
        const double before = Now(s);
        s.clock = std::move(now);
        const double shift = Now(s) - before;
        // If the old clock read 100 and the new one reads 5, the shift is -95: a call due at 103
        // moves to 8 and still has 3 seconds left.
        for (Call& call : s.pending) call.due += shift;
    }
    s.wake.notify_all();
}

void TaskUtility::ClockMoved() {
    DelayedCalls& s = State();
    {
        // Taking the lock orders this after the worker's last look at the clock.
        std::lock_guard lock(s.mutex);
    }
    s.wake.notify_all();
}

// Sleeps in real time whatever clock is installed; an exception from the callback reaches the
// caller.
void TaskUtility::ThreadSleep(float delay, const std::function<void()>& callback) {
    std::this_thread::sleep_for(std::chrono::duration<double>(SecondsOf(delay)));
    if (callback) callback();
}

}  // namespace TesselKit
