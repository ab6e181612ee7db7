#pragma once
// The analytics backend of real runs: every event goes to the local queue
// (Folders::StateDir()/analytics.jsonl) at once, and from there to the collector when the
// setting "analytics.collectorUrl" names one (see EventUploader). The setting
// "analytics.collection" = false turns collection off altogether: nothing is queued or sent.
//
// The dependency check runs on a thread of its own and looks whether the state folder can be
// written. The setting "analytics.dependencyCheck" = a status name ("Missing", ...)
// makes it report that status instead (tests of the failure path).
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/EventUploader.h"

namespace platform {

class QueuedAnalytics final : public AnalyticsBackend {
public:
    static constexpr std::chrono::minutes kDefaultSessionTimeout{30};

    QueuedAnalytics();
    // Waits for running checks.
    ~QueuedAnalytics() override;

    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;
    void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;
    void SetCollectionEnabled(bool enabled) override;
    void SetSessionTimeout(std::chrono::milliseconds timeout) override;

    // The queue in the current state folder.
    static EventQueue Queue();
    EventUploader& uploader() { return uploader_; }
    bool collectionEnabled() const { return collectionEnabled_; }
    std::chrono::milliseconds sessionTimeout() const { return sessionTimeout_; }
    // The clock events are stamped with (the system clock unless a test gives another).
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    void SetClock(WallClock clock) { clock_ = std::move(clock); }

private:
    std::int64_t SessionFor(std::chrono::system_clock::time_point now);

    std::mutex checksMutex_;
    std::vector<std::thread> checks_;
    bool collectionEnabled_ = true;
    std::chrono::milliseconds sessionTimeout_ = kDefaultSessionTimeout;
    std::int64_t session_ = 0;
    std::chrono::system_clock::time_point lastEvent_{};
    EventUploader uploader_;
    WallClock clock_ = [] { return std::chrono::system_clock::now(); };
};

}  // namespace platform
