#pragma once
// Shared set-up of the app's analytics tests: a fixed-step engine, XDG folders in a temporary
// tree, the in-memory analytics service, a fresh messaging service and a log capture.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/analytics/MemoryAnalytics.h"
#include "platform/analytics/Messaging.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

namespace analytics_app_test {

// Runs frames until `done` holds, for at most `limit` frames and ten seconds of wall time (the
// dependency check finishes on another thread); true when it held.
template <class Done>
bool FramesUntil(platform::Engine& engine, Done done, int limit = 1 << 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < limit && !done() && std::chrono::steady_clock::now() < end; ++i) engine.Frame();
    return done();
}

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        env.Set("XDG_STATE_HOME", (tmp / "state").string())
            .Set("XDG_DATA_HOME", (tmp / "data").string())
            .Set("XDG_CONFIG_HOME", (tmp / "config").string())
            .Set("XDG_CACHE_HOME", (tmp / "cache").string());
        platform::Folders::Configure({});
        platform::Settings::ClearOverrides();
        platform::Settings::Load(tmp / "no-settings.json");
        platform::Analytics::SetBackend(service);
        platform::Messaging::Instance().Reset();
    }
    ~AppTest() override {
        platform::Analytics::SetBackend(nullptr);
        platform::Messaging::Instance().Reset();
        platform::Settings::ClearOverrides();
    }

    // A manager on an object of its own.
    TesselKit::Analytics::FirebaseManager* AddManager() {
        return platform::SceneObject::Create("FirebaseManager")->AddComponent<TesselKit::Analytics::FirebaseManager>();
    }
    // A manager whose services are ready and whose token has come; the log is cleared.
    TesselKit::Analytics::FirebaseManager* ReadyManager() {
        auto* manager = AddManager();
        EXPECT_TRUE(FramesUntil(engine, [&] {
            return manager->FirebaseInitialized() && log->Contains("Received Registration Token: ");
        }));
        log->Clear();
        return manager;
    }
    TesselKit::Analytics::FirebaseAnalyticModule& Module() { return TesselKit::Analytics::FirebaseManager::CurrentAnalytics(); }

    platform::testing::TempDir tmp;
    platform::testing::ScopedEnv env;
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    platform::ScopedLogCapture log;
    std::shared_ptr<platform::MemoryAnalytics> service = std::make_shared<platform::MemoryAnalytics>();
};

}  // namespace analytics_app_test
