#pragma once
// Shared set-up of the synchronisation and download tests. Each test gets its own XDG folders
// (config, data, state, cache), its own persistent data folder and content folder (holding the
// app's message box and download controller templates), a preference store in its config folder,
// no server settings, an engine with a fixed frame time that paces requests to the wall clock,
// and a log capture.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

namespace platform {
class SceneObject;
}

namespace sync_test {

class SyncTest : public ::testing::Test {
protected:
    SyncTest();
    ~SyncTest() override;

    std::filesystem::path Data() const { return tmp / "data"; }
    std::filesystem::path Cache() const { return Data() / "dinlangs"; }
    std::filesystem::path Content() const { return tmp / "content"; }
    std::filesystem::path Config() const { return tmp / "xdg-config"; }

    // Runs frames until `done` holds or `limit` of wall time passes; true when it held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Runs `frames` frames.
    void Run(int frames);

    // Log texts of one level, in order.
    std::vector<std::string> Lines(platform::LogLevel level) { return log->Texts(level); }
    bool Logged(platform::LogLevel level, const std::string& text);

    // The object at a path ("/MessageBox/Canvas/LoadingPanel"), hidden or not; null when missing.
    platform::SceneObject* At(const std::string& path);
    // Its own active flag; a missing object fails the test.
    bool Shown(const std::string& path);
    // The text of its label.
    std::string Label(const std::string& path);
    // Presses its button as a pointer would (it must be on screen).
    void Click(const std::string& path);

    // Every regular file under `folder`, as paths relative to it, sorted.
    static std::vector<std::string> FilesUnder(const std::filesystem::path& folder);

    platform::testing::TempDir tmp;
    platform::testing::ScopedEnv env;
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    platform::ScopedLogCapture log;
};

}  // namespace sync_test
