/*
 * Turns each analytics call into one JSON object with an id, a UTC time and a session number,
 * appends it to the queue and then wakes the uploader. The queue is opened anew from the state
 * folder at each use, both here and in the function handed to the uploader. The session number and
 * the time of the last event are members changed without a lock, so events must be logged by one
 * thread at a time. The mutex guards the list of check threads, which the destructor joins.
 */
#include "platform/analytics/QueuedAnalytics.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include <unistd.h>

#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr const char* kQueueName = "analytics.jsonl";

std::string NewEventId() {
    // Seeded once per process, on the first call.
    static std::mt19937_64 random{std::random_device{}()};
    // Two 64-bit draws give 16 hex digits each, and the last byte holds the terminating zero.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

// "2024-05-01T09:30:00.250Z"
std::string IsoTime(std::chrono::system_clock::time_point t) {
    // For the time in the example, 1714555800250 ms splits into 1714555800 whole seconds and 250
    // ms.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::uintmax_t MaxQueueBytes() {
    // Kept between 1 MiB and 1 GiB whatever the setting says; the default of 16 becomes 16777216
    // bytes.
    const int mib = std::clamp(Settings::GetInt("analytics.maxQueueMiB", 16), 1, 1024);
    return static_cast<std::uintmax_t>(mib) << 20;
}

}  // namespace

// The uploader gets a function and not a queue, so the state folder is looked up when it asks.
QueuedAnalytics::QueuedAnalytics() : uploader_([] { return Queue(); }) {}

QueuedAnalytics::~QueuedAnalytics() {
    // The lock is held while joining, so a `done` callback still running here must not call
    // CheckDependencies.
    std::lock_guard lock(checksMutex_);
    for (auto& t : checks_)
        if (t.joinable()) t.join();
}

EventQueue QueuedAnalytics::Queue() { return EventQueue(Folders::StateDir() / kQueueName); }

// `done` runs on the check thread, also for a forced status, so it must not assume the caller's
// thread.
void QueuedAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    uploader_.Wake();
    // Settings and folders are read here, on the main thread; the check thread touches only
    // what it is given.
    const std::string forcedText = Settings::Get("analytics.dependencyCheck");
    std::optional<DependencyStatus> forced;
    if (!forcedText.empty() && forcedText != "auto") {
        forced = ParseDependencyStatus(forcedText);
        if (!forced) {
            Log::Warning("Setting analytics.dependencyCheck = \"" + forcedText +
                         "\" is not auto or a status name; the check reports Other");
            forced = DependencyStatus::Other;
        }
    }
    const std::filesystem::path stateDir = Folders::StateDir();
    std::lock_guard lock(checksMutex_);
    checks_.emplace_back([done = std::move(done), forced, stateDir] {
        if (forced) {
            done(*forced);
            return;
        }
        // With an error code the folder test returns false instead of throwing; an exception
        // leaving the thread would end the process.
        std::error_code ec;
        const bool folder = std::filesystem::is_directory(stateDir, ec);
        // Creating a file in a folder takes both write and search permission on it.
        done(folder && ::access(stateDir.c_str(), W_OK | X_OK) == 0 ? DependencyStatus::Available
                                                                   : DependencyStatus::NoPermission);
    });
}

std::int64_t QueuedAnalytics::SessionFor(std::chrono::system_clock::time_point now) {
    // A gap of exactly the timeout still continues the session. A clock set back starts a new one,
    // as the gap can no longer be measured.
    if (session_ == 0 || now - lastEvent_ > sessionTimeout_ || now < lastEvent_) {
        // Named by its start in milliseconds; a later session always gets a larger number.
        const std::int64_t start = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        // If the last session was 5000 and the clock now reads 4000, the new one is 5001.
        session_ = std::max(start, session_ + 1);
    }
    lastEvent_ = now;
    return session_;
}

void QueuedAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (!collectionEnabled_ || !Settings::GetBool("analytics.collection", true)) return;
    const auto now = clock_();
    nlohmann::json params = nlohmann::json::object();
    // With a repeated parameter name the last value wins.
    for (const auto& p : parameters) params[p.name] = p.value;
    // Saved before SessionFor changes both fields while the event is being built.
    const std::int64_t session = session_;
    const auto lastEvent = lastEvent_;
    nlohmann::json event = {{"id", NewEventId()},
                            {"time", IsoTime(now)},
                            {"session", SessionFor(now)},
                            {"name", name},
                            {"params", std::move(params)}};
    try {
        Queue().Append(event, MaxQueueBytes());
    } catch (...) {
        // An event that was not stored does not keep the session alive.
        session_ = session;
        lastEvent_ = lastEvent;
        throw;
    }
    uploader_.Wake();
}

void QueuedAnalytics::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
    LogEvent(std::string(Analytics::kEventScreenView),
             {{std::string(Analytics::kParameterScreenName), screenName},
              {std::string(Analytics::kParameterScreenClass), screenClass}});
}

void QueuedAnalytics::SetCollectionEnabled(bool enabled) {
    collectionEnabled_ = enabled;
    if (enabled) uploader_.Wake();
}

// The next event is measured against the new timeout, even for a pause that has already begun.
void QueuedAnalytics::SetSessionTimeout(std::chrono::milliseconds timeout) { sessionTimeout_ = timeout; }

}  // namespace platform
