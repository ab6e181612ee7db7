#pragma once
// The analytics and messaging services' asynchronous check of what they need before they can be
// used. The check may finish on another thread; finishing only stores the result in an atomic,
// which the main thread reads (a routine can `co_await` the check).
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Routine.h"

namespace platform {

enum class DependencyStatus {
    Available,
    Disabled,
    Invalid,
    Missing,
    NoPermission,
    UpdateRequired,
    Updating,
    Other,
};

// "Available", "Missing", ...
std::string_view ToString(DependencyStatus status);
// The names of ToString; nullopt for anything else.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view text);

// The handle of the services' default app, taken once the check succeeded.
struct ServiceApp {
    std::string name;
};

class DependencyCheck final : public AsyncOperation {
public:
    bool isDone() const override { return state_.load(std::memory_order_acquire) >= 0; }
    // The result once done; Other while running.
    DependencyStatus result() const;
    // Stores the result; safe from any thread. Only the first call counts.
    void Complete(DependencyStatus status);

private:
    std::atomic<int> state_{-1};
};

}  // namespace platform
