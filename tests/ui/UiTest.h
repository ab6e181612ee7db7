#pragma once
// Shared set-up of the ui tests. The whole run shares one temporary content tree: the fixture
// scenes plus the app's own templates of the message box, the notification parts and the tween
// controller, so the tests drive the templates the app ships. Each test gets a fresh engine with
// a frame time of 1/8 s (exact in binary, so timers end on known frames) and a log capture.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace platform {
class SceneObject;
}

namespace ui_test {

std::filesystem::path Content();

class UiTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;

    UiTest();

    // Runs frames covering `seconds` of scaled time.
    void RunSeconds(float seconds);
    // The object at a path ("/MessageBox/Canvas/MessagePanel"), hidden or not; null when missing.
    platform::SceneObject* At(const std::string& path);
    // Its own active flag; a missing object fails the test.
    bool Shown(const std::string& path);

    platform::Engine engine{platform::Engine::Options{kFrame}};
    kestrel_test::Modules modules{engine};
    platform::ScopedLogCapture log;
};

}  // namespace ui_test
