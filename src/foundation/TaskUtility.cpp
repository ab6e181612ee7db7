#include "foundation/TaskUtility.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/log/Log.h"

namespace TesselKit {
namespace {

// A negative or not-a-number delay waits nothing; an endless one is capped at a day.
std::chrono::milliseconds DelayOf(float seconds) {
    if (!(seconds > 0)) return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<long long>(std::min(seconds, 86400.f) * 1000.f));
}

}  // namespace

std::shared_future<void> TaskUtility::DelayedCall(float delay, std::function<void()> callback) {
    auto promise = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = promise->get_future().share();
    const auto wait = DelayOf(delay);
    std::thread([promise, wait, callback = std::move(callback)] {
        try {
            std::this_thread::sleep_for(wait);
            if (callback) callback();
            platform::Log::Info("Task successfully run");
        } catch (...) {
            promise->set_exception(std::current_exception());
            return;
        }
        platform::Log::Info("DelayedCall Done");
        promise->set_value();
    }).detach();
    return done;
}

void TaskUtility::ThreadSleep(float delay, const std::function<void()>& callback) {
    std::this_thread::sleep_for(DelayOf(delay));
    if (callback) callback();
}

}  // namespace TesselKit
