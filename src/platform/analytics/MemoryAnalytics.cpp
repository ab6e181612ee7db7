/*
 * Records what it is told in plain vectors and plays the dependency check in two ways. While an
 * answer is set, each check gets a thread that calls back with it; while none is set, callbacks
 * wait for CompleteChecks.
 */
#include "platform/analytics/MemoryAnalytics.h"

#include <stdexcept>

namespace platform {

MemoryAnalytics::MemoryAnalytics() = default;

MemoryAnalytics::~MemoryAnalytics() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    // Joined without the lock, since a callback still running may call a method that takes it.
    for (auto& t : threads) t.join();
}

void MemoryAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    std::lock_guard lock(mutex_);
    ++started_;
    if (!answer_) {
        waiting_.push_back(std::move(done));
        return;
    }
    threads_.emplace_back([done = std::move(done), status = *answer_] { done(status); });
}

void MemoryAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (reportFailure) throw std::runtime_error(*reportFailure);
    events.push_back({name, parameters});
}

void MemoryAnalytics::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
    if (reportFailure) throw std::runtime_error(*reportFailure);
    screens.push_back({screenName, screenClass});
}

// Affects later checks only; those already waiting still need CompleteChecks.
void MemoryAnalytics::AnswerChecks(DependencyStatus status) {
    std::lock_guard lock(mutex_);
    answer_ = status;
}

void MemoryAnalytics::HoldChecks() {
    std::lock_guard lock(mutex_);
    answer_.reset();
}

// Takes the list out under the lock and calls back without it, so a callback may start another
// check, which is not part of this round.
void MemoryAnalytics::CompleteChecks(DependencyStatus status) {
    std::vector<std::function<void(DependencyStatus)>> waiting;
    {
        std::lock_guard lock(mutex_);
        waiting.swap(waiting_);
    }
    for (auto& done : waiting) done(status);
}

int MemoryAnalytics::checksStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

int MemoryAnalytics::checksWaiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(waiting_.size());
}

}  // namespace platform
