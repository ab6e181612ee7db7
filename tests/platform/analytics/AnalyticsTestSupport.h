#pragma once
// Shared set-up of the analytics tests: XDG folders in a temporary tree, no settings file, a
// fixed-step engine, the queued backend installed and the messaging service reset afterwards.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/Messaging.h"
#include "platform/analytics/QueuedAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

namespace analytics_test {

// The JSON objects of a JSON-lines file (lines that are no JSON become null).
inline std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::istringstream in(platform::testing::ReadText(file));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() {
        env.Set("XDG_STATE_HOME", (tmp / "state").string())
            .Set("XDG_DATA_HOME", (tmp / "data").string())
            .Set("XDG_CONFIG_HOME", (tmp / "config").string())
            .Set("XDG_CACHE_HOME", (tmp / "cache").string());
        platform::Folders::Configure({});
        platform::Settings::ClearOverrides();
        platform::Settings::Load(tmp / "no-settings.json");
        platform::Analytics::SetBackend(backend);
        platform::Messaging::Instance().Reset();
    }
    ~ServiceTest() override {
        platform::Analytics::SetBackend(nullptr);
        platform::Messaging::Instance().Reset();
        platform::Settings::ClearOverrides();
    }

    std::filesystem::path QueueFile() const { return platform::Folders::StateDir() / "analytics.jsonl"; }
    std::vector<nlohmann::json> Queued() const { return Lines(QueueFile()); }

    platform::testing::TempDir tmp;
    platform::testing::ScopedEnv env;
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    platform::ScopedLogCapture log;
    std::shared_ptr<platform::QueuedAnalytics> backend = std::make_shared<platform::QueuedAnalytics>();
};

}  // namespace analytics_test
