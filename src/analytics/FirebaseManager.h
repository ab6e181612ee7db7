#pragma once
// Starts the analytics and push messaging services and holds the analytics module that every
// report goes through. One manager, in the first scene, serves the whole run: it keeps its object
// across scene loads, because the reports of later scenes go through it.
#include <atomic>
#include <memory>
#include <string>

#include "platform/analytics/DependencyCheck.h"
#include "platform/analytics/Messaging.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

namespace TesselKit::Analytics {

class FirebaseAnalyticModule;

class FirebaseManager : public platform::Component {
public:
    static void Describe(platform::TypeInfo<FirebaseManager>& t);

    // The most recently created manager (null once it is gone).
    static inline platform::Ref<FirebaseManager> instance;
    // The analytics module of `instance`; without a manager, a module whose reports are dropped.
    // Callers in other scenes use this rather than dereferencing `instance`.
    static FirebaseAnalyticModule& CurrentAnalytics();

    FirebaseManager();
    ~FirebaseManager() override;

    // Optional label that shows the latest status line.
    platform::Ref<platform::Text> _UITextStatus;

    platform::Text* UITextStatus() const { return _UITextStatus.get(); }
    void SetUITextStatus(platform::Text* text) { _UITextStatus = text; }
    // True once the services are ready; reports are dropped before.
    bool FirebaseInitialized() const { return _FirebaseInitialized.load(std::memory_order_acquire); }
    // Made when there is none.
    FirebaseAnalyticModule& analytics();
    // The services' default app handle, once the dependency check succeeded.
    const platform::ServiceApp* app() const { return _app; }

    void Awake() override;
    void Start() override;

    // Asks the services to check their dependencies (asynchronously) unless already initialised.
    void Init();
    void InitializeFirebase();
    void OnTokenReceived(platform::Messaging* sender, const platform::PushToken& token);
    void OnMessageReceived(platform::Messaging* sender, const platform::PushMessage& e);
    // Writes the line to the debug log and shows it on the status label.
    void DebugLog(const std::string& debugText);
    // Nothing to reset on this platform.
    void ResetBadgePushNotificationiOS();

    // Runs on the main thread once the check's result is in.
    void OnDependencyCheck(platform::DependencyStatus status);

private:
    std::atomic<bool> _FirebaseInitialized{false};
    std::unique_ptr<FirebaseAnalyticModule> _analytics;
    const platform::ServiceApp* _app = nullptr;
};

}  // namespace TesselKit::Analytics
