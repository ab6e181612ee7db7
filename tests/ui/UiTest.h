#pragma once
// Shared set-up of the ui tests. The whole run shares one temporary content tree: the fixture
// scenes plus the app's own templates of the message box, the notification parts and the tween
// controller, so the tests drive the templates the app ships. Each test gets a fresh engine with
// a frame time of 1/8 s (exact in binary, so timers end on known frames) and a log capture.
#include <filesystem>
#include <string>

#include "AllTypes.h"
#include "support/SceneFixture.h"

namespace ui_test {

inline std::filesystem::path Content() { return kestrel_test::RunFolders::Content(); }

class UiTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    static constexpr float kFrame = 0.125f;

    UiTest();

    // The object at a path ("/MessageBox/Canvas/MessagePanel"), hidden or not; null when missing.
    platform::SceneObject* At(const std::string& path) { return ObjectAt(path); }
};

}  // namespace ui_test
