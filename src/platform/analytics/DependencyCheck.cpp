/*
 * Converts statuses to and from their names through one table, and keeps the outcome of an
 * asynchronous check in one atomic integer. A value of -1 means still running; anything else is
 * the enumerator's number.
 */
#include "platform/analytics/DependencyCheck.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// A new status needs a row here: without one ToString gives "Other" and its name does not parse.
constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> kNames = {{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::Disabled, "Disabled"},
    {DependencyStatus::Invalid, "Invalid"},
    {DependencyStatus::Missing, "Missing"},
    {DependencyStatus::NoPermission, "NoPermission"},
    {DependencyStatus::UpdateRequired, "UpdateRequired"},
    {DependencyStatus::Updating, "Updating"},
    {DependencyStatus::Other, "Other"},
}};

}  // namespace

std::string_view ToString(DependencyStatus status) {
    for (const auto& [s, name] : kNames)
        if (s == status) return name;
    return "Other";
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view text) {
    for (const auto& [s, name] : kNames)
        if (name == text) return s;
    return std::nullopt;
}

DependencyStatus DependencyCheck::result() const {
    // Pairs with the release in Complete, so what the finishing thread wrote beforehand is visible
    // too.
    const int s = state_.load(std::memory_order_acquire);
    return s < 0 ? DependencyStatus::Other : static_cast<DependencyStatus>(s);
}

void DependencyCheck::Complete(DependencyStatus status) {
    int expected = -1;
    // Swaps only from -1: after Missing (3) a later Available finds 3 and changes nothing.
    state_.compare_exchange_strong(expected, static_cast<int>(status), std::memory_order_acq_rel);
}

}  // namespace platform
