/*
 * Brings up analytics and push messaging in steps and gives callers the module to report through.
 * Awake publishes the manager, then Start calls Init, which begins the dependency check. A routine
 * waits for the result and passes it to OnDependencyCheck, which runs InitializeFirebase when the
 * services are available. The initialised flag is raised at the end of that chain, so a failure at
 * an earlier step leaves it down and Init can be called again.
 */
#include "analytics/FirebaseManager.h"

#include <chrono>
#include <exception>

#include "analytics/FirebaseAnalyticModule.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace TesselKit::Analytics {
namespace {

constexpr std::chrono::minutes kSessionTimeout{30};

// The check's completion may come from another thread; it only sets the operation's atomic,
// which this routine reads on the main thread.
platform::Routine AwaitDependencies(FirebaseManager* self, std::shared_ptr<platform::DependencyCheck> check) {
    // The routine's frame holds its own shared_ptr, so the check stays alive after Init has
    // returned.
    co_await check;
    self->OnDependencyCheck(check->result());
}

}  // namespace

void FirebaseManager::Describe(platform::TypeInfo<FirebaseManager>& t) {
    t.Field("_UITextStatus", &FirebaseManager::_UITextStatus)
        .Method("Init", &FirebaseManager::Init)
        .Method("InitializeFirebase", &FirebaseManager::InitializeFirebase)
        .Method("DebugLog", &FirebaseManager::DebugLog)
        .Method("ResetBadgePushNotificationiOS", &FirebaseManager::ResetBadgePushNotificationiOS);
}

// Defined here, where FirebaseAnalyticModule is a complete type: the header only declares it, and
// the unique_ptr member needs the full type to delete it.
FirebaseManager::FirebaseManager() = default;
FirebaseManager::~FirebaseManager() = default;

FirebaseAnalyticModule& FirebaseManager::CurrentAnalytics() {
    if (FirebaseManager* manager = instance.get()) return manager->analytics();
    static FirebaseAnalyticModule detached;
    return detached;
}

FirebaseAnalyticModule& FirebaseManager::analytics() {
    // Covers a call that comes before Awake. Awake then puts a new module in its place, so a
    // reference taken earlier must not be kept.
    if (!_analytics) _analytics = std::make_unique<FirebaseAnalyticModule>();
    return *_analytics;
}

void FirebaseManager::Awake() {
    instance = this;
    _FirebaseInitialized.store(false, std::memory_order_release);
    _analytics = std::make_unique<FirebaseAnalyticModule>();
    platform::DontDestroyOnLoad(&gameObject());
}

void FirebaseManager::Start() { Init(); }

void FirebaseManager::Init() {
    // The flag rises only after the check, so a second call made while one is pending starts
    // another check; OnDependencyCheck ignores the later result once the first has succeeded.
    if (FirebaseInitialized()) return;
    std::shared_ptr<platform::DependencyCheck> check;
    try {
        check = platform::Analytics::CheckDependenciesAsync();
    } catch (const std::exception& e) {
        DebugLog(std::string("Could not resolve all Firebase dependencies: ") + e.what());
        return;
    }
    StartRoutine(AwaitDependencies(this, std::move(check)));
}

void FirebaseManager::OnDependencyCheck(platform::DependencyStatus status) {
    if (status != platform::DependencyStatus::Available) {
        DebugLog("Could not resolve all Firebase dependencies: " + std::string(platform::ToString(status)));
        return;
    }
    if (FirebaseInitialized()) return;  // a second check of the same manager
    _app = &platform::Analytics::DefaultApp();
    try {
        // If this throws, the flag is still down although `_app` is already set, so test
        // FirebaseInitialized() rather than app() for readiness.
        InitializeFirebase();
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("exception analytic: ") + e.what());
        return;
    }
    DebugLog("Firebase status : Success");
}

void FirebaseManager::InitializeFirebase() {
    platform::Messaging& messaging = platform::Messaging::Instance();
    // Removed before being added, so that a repeated run, such as a new Init after a failed one,
    // does not leave two registrations that log each message twice.
    messaging.TokenReceived.RemoveListener(this, &FirebaseManager::OnTokenReceived);
    messaging.MessageReceived.RemoveListener(this, &FirebaseManager::OnMessageReceived);
    messaging.TokenReceived.AddListener(this, &FirebaseManager::OnTokenReceived);
    messaging.MessageReceived.AddListener(this, &FirebaseManager::OnMessageReceived);
    messaging.SetAutoRegistration(true);
    platform::Analytics::SetCollectionEnabled(true);
    platform::Analytics::SetSessionTimeout(kSessionTimeout);
    // Stored last, with release order: a thread that reads true through FirebaseInitialized() also
    // sees the set-up done above.
    _FirebaseInitialized.store(true, std::memory_order_release);
}

void FirebaseManager::OnTokenReceived(platform::Messaging*, const platform::PushToken&) {
    // The token stays with the messaging service.
    DebugLog("Received Registration Token: ");
}

void FirebaseManager::OnMessageReceived(platform::Messaging*, const platform::PushMessage& e) {
    DebugLog("Received a new message from: " + e.from);
}

void FirebaseManager::DebugLog(const std::string& debugText) {
    platform::Log::Info(debugText);
    if (platform::Text* label = _UITextStatus.get()) label->text = debugText;
}

void FirebaseManager::ResetBadgePushNotificationiOS() {}

}  // namespace TesselKit::Analytics
