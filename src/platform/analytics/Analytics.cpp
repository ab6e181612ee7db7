/*
 * Checks event names, parameter names and text values, then hands each call to one shared backend.
 * The checks come before the backend is touched, so a rejected call throws without logging or
 * changing anything there. The backend is created on first use unless SetBackend has installed
 * one.
 */
#include "platform/analytics/Analytics.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/analytics/QueuedAnalytics.h"
#include "platform/core/Utf8.h"

namespace platform {
namespace {

// The slot is created on the first call, so it does not depend on the initialisation order of
// other files' globals. It is returned by reference so that Backend and SetBackend can replace its
// content.
std::shared_ptr<AnalyticsBackend>& Current() {
    static std::shared_ptr<AnalyticsBackend> backend;
    return backend;
}

// The text quoted for an error message: control characters escaped, bad UTF-8 replaced.
std::string Quote(std::string_view text) {
    // The default handler would throw a JSON exception on bad UTF-8 in place of the
    // invalid_argument being built.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void Analytics::CheckName(std::string_view what, std::string_view name) {
    // The empty test comes first, so name[0] is read only when it exists. The ranges are plain
    // ASCII and ignore the locale: "item_42" passes, "42_item" fails on its first character.
    bool ok = !name.empty() && name.size() <= kMaxNameLength &&
              ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    for (char c : name)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok)
        throw std::invalid_argument(std::string(what) + " " + Quote(name) + " is not 1 to 40 letters, digits or '_' starting with a letter");
}

void Analytics::CheckValue(std::string_view what, std::string_view value) {
    // Validity is checked first because the limit counts decoded characters, not bytes: 100
    // two-byte letters take 200 bytes and still pass.
    if (FindInvalidUtf8(value) != std::string_view::npos)
        throw std::invalid_argument(std::string(what) + " is not valid UTF-8");
    if (DecodeUtf8(value).size() > kMaxValueLength)
        throw std::invalid_argument(std::string(what) + " is longer than 100 characters");
}

std::shared_ptr<DependencyCheck> Analytics::CheckDependenciesAsync() {
    auto check = std::make_shared<DependencyCheck>();
    // The callback holds its own share of the check, so a late result has somewhere to go even if
    // the caller has dropped the operation.
    Backend().CheckDependencies([check](DependencyStatus status) { check->Complete(status); });
    return check;
}

const ServiceApp& Analytics::DefaultApp() {
    static const ServiceApp app{"default"};
    return app;
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName, std::string_view parameterValue) {
    LogEvent(name, {AnalyticsParameter{std::string(parameterName), std::string(parameterValue)}});
}

void Analytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    CheckName("event name", name);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        CheckName("parameter name", parameters[i].name);
        CheckValue("the value of parameter " + parameters[i].name, parameters[i].value);
        // Compares with the earlier parameters only, so each pair is tested once; a third
        // parameter named like the first throws at i = 2, j = 0.
        for (std::size_t j = 0; j < i; ++j)
            if (parameters[j].name == parameters[i].name)
                throw std::invalid_argument("parameter " + parameters[i].name + " is given twice");
    }
    Backend().LogEvent(std::string(name), parameters);
}

void Analytics::SetCurrentScreen(std::string_view screenName, std::string_view screenClass) {
    CheckValue("the screen name", screenName);
    CheckValue("the screen class", screenClass);
    Backend().SetCurrentScreen(std::string(screenName), std::string(screenClass));
}

void Analytics::SetCollectionEnabled(bool enabled) { Backend().SetCollectionEnabled(enabled); }

void Analytics::SetSessionTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) throw std::invalid_argument("the session time-out is negative");
    Backend().SetSessionTimeout(timeout);
}

// The reference is valid only while something owns the backend, so it should not be kept across a
// SetBackend call.
AnalyticsBackend& Analytics::Backend() {
    auto& backend = Current();
    if (!backend) backend = std::make_shared<QueuedAnalytics>();
    return *backend;
}

std::shared_ptr<AnalyticsBackend> Analytics::SetBackend(std::shared_ptr<AnalyticsBackend> backend) {
    // The old backend is moved out and returned, so the caller decides how long it lives.
    auto old = std::move(Current());
    Current() = std::move(backend);
    return old;
}

}  // namespace platform
