#pragma once
// Shared set-up of the foundation tests. Config fixes its folders at first use, so the whole test
// run shares one temporary tree: a copy of fixtures/content (tests may write into it), a data
// folder and a preference file. Each scene test gets a fresh engine on that content, all
// permissions granted, an empty preference store and a log capture.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace foundation_test {

// The temporary content folder (scenes/, Resources/).
std::filesystem::path Content();
// The persistent data folder.
std::filesystem::path Data();

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    // Runs frames until `done` or `limit` frames; returns the frames run.
    int FramesUntil(const std::function<bool()>& done, int limit = 2000);
    std::string ActiveScene() const;

    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
    platform::ScopedLogCapture log;
};

}  // namespace foundation_test
