#pragma once
// Shared set-up of the library tests: one temporary tree for the whole run (a copy of
// fixtures/content, a data folder, a preference file); each test gets a fresh engine on it, an
// empty preference store and a log capture.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace library_test {

std::filesystem::path Content();

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    void Frames(int n);
    int FramesUntil(const std::function<bool()>& done, int limit = 2000);
    std::string ActiveScene() const;
    // The captured lines that are exactly `text`.
    int LogCount(const std::string& text) const;

    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
    platform::ScopedLogCapture log;
};

}  // namespace library_test
