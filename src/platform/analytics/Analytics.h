#pragma once
// The analytics service: events with string parameters, the current screen, collection on or off
// and the session time-out, behind a backend chosen at start-up.
//
//   auto check = platform::Analytics::CheckDependenciesAsync();
//   co_await check;                                   // may finish on another thread
//   if (check->result() == platform::DependencyStatus::Available)
//       platform::Analytics::LogEvent(platform::Analytics::kEventSelectItem, "shelf", "item_42");
//
// The default backend (QueuedAnalytics) writes each event to $XDG_STATE_HOME/kestrel/analytics.jsonl
// and uploads it to the collector named by the setting "analytics.collectorUrl", if any. Tests
// install a MemoryAnalytics. Calls are made on the main thread; a call that cannot be carried out
// throws (std::invalid_argument for bad names or values, std::runtime_error when the event cannot
// be stored) and changes nothing.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/DependencyCheck.h"

namespace platform {

struct AnalyticsParameter {
    std::string name;
    std::string value;
};

// What a backend does; the facade has checked names and values before it calls.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    // Runs the dependency check and calls `done` once with the result, on any thread.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
    virtual void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    virtual void SetSessionTimeout(std::chrono::milliseconds timeout) = 0;
};

class Analytics {
public:
    // The service's predefined event names.
    static constexpr std::string_view kEventSelectItem = "select_item";
    static constexpr std::string_view kEventScreenView = "screen_view";
    static constexpr std::string_view kEventViewItem = "view_item";
    // The parameters of the screen-view event that setting the current screen logs.
    static constexpr std::string_view kParameterScreenName = "screen_name";
    static constexpr std::string_view kParameterScreenClass = "screen_class";

    // Limits of names (letters, digits and '_', starting with a letter) and values (UTF-8).
    static constexpr std::size_t kMaxNameLength = 40;
    static constexpr std::size_t kMaxValueLength = 100;  // characters

    // Starts the check; the returned operation is done when the result is in.
    static std::shared_ptr<DependencyCheck> CheckDependenciesAsync();
    static const ServiceApp& DefaultApp();

    static void LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue);
    static void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);
    // Logs a screen-view event with the screen's name and class.
    static void SetCurrentScreen(std::string_view screenName, std::string_view screenClass);
    static void SetCollectionEnabled(bool enabled);
    static void SetSessionTimeout(std::chrono::milliseconds timeout);

    // The backend in use; the default one is made on first use.
    static AnalyticsBackend& Backend();
    // Installs a backend (null: the default again) and returns the one it replaces.
    static std::shared_ptr<AnalyticsBackend> SetBackend(std::shared_ptr<AnalyticsBackend> backend);

    // Throws std::invalid_argument naming the problem.
    static void CheckName(std::string_view what, std::string_view name);
    static void CheckValue(std::string_view what, std::string_view value);
};

}  // namespace platform
