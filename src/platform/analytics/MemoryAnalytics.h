#pragma once
// An analytics backend for tests: keeps what it is told in memory. Its dependency check can be
// answered at once (on a thread of its own, as a real service may) or held until the test
// answers it, and its reports can be made to fail.
//
//   auto memory = std::make_shared<platform::MemoryAnalytics>();
//   platform::Analytics::SetBackend(memory);
//   ... memory->events[0].name == "select_item"
#include <mutex>
#include <optional>
#include <thread>

#include "platform/analytics/Analytics.h"

namespace platform {

class MemoryAnalytics final : public AnalyticsBackend {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };
    struct Screen {
        std::string name;
        std::string screenClass;
    };

    MemoryAnalytics();
    ~MemoryAnalytics() override;

    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;
    void SetCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }
    void SetSessionTimeout(std::chrono::milliseconds timeout) override { sessionTimeout = timeout; }

    // Checks from now on are answered with `status` at once, on a thread of their own (the default:
    // Available).
    void AnswerChecks(DependencyStatus status);
    // Checks from now on wait until CompleteChecks.
    void HoldChecks();
    // Answers the waiting checks, from the calling thread.
    void CompleteChecks(DependencyStatus status);
    int checksStarted() const;
    int checksWaiting() const;

    // What the service was told.
    std::vector<Event> events;
    std::vector<Screen> screens;
    std::optional<bool> collectionEnabled;
    std::optional<std::chrono::milliseconds> sessionTimeout;
    // When set, LogEvent and SetCurrentScreen throw std::runtime_error with this text.
    std::optional<std::string> reportFailure;

private:
    mutable std::mutex mutex_;
    std::optional<DependencyStatus> answer_ = DependencyStatus::Available;
    std::vector<std::function<void(DependencyStatus)>> waiting_;
    std::vector<std::thread> threads_;
    int started_ = 0;
};

}  // namespace platform
