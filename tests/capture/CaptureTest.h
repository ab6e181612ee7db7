#pragma once
// Shared set-up of the capture tests: one temporary content tree for the whole run (the booth
// fixture scene, the app's own templates, and a desk picture, a red material and a roar made
// here), gallery folders of its own, and a fresh headless engine per test with a log capture.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AllTypes.h"
#include "support/SceneFixture.h"

namespace platform {
class SceneObject;
}

namespace TesselKit::Capture {
class VideoCapture;
}

namespace capture_test {

std::filesystem::path Root();
std::filesystem::path Content();
std::filesystem::path Pictures();  // $XDG_PICTURES_DIR of the run
std::filesystem::path Videos();    // $XDG_VIDEOS_DIR of the run
// Writes the generated resources into `content` (also used for the executable's runs).
void MakeContent(const std::filesystem::path& content);

class CaptureTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    static constexpr float kFrame = 1.f / 60.f;

    CaptureTest();
    ~CaptureTest() override;

    void LoadBooth();
    void RunFrames(int n) { engine.RunFrames(n); }
    // Hidden objects too (SceneObject::Find sees active ones only); null when missing.
    platform::SceneObject* At(const std::string& path) { return ObjectAt(path); }
    // Presses and releases with the mouse: a UI element's path or a screen point [x, y].
    void Press(const nlohmann::json& target);
    void Release(const nlohmann::json& target);
    // Waits for the video capture's file (the encoder's thread), then runs the frames that hand
    // it over.
    void WaitForVideo(TesselKit::Capture::VideoCapture& video);
    std::size_t FilesIn(const std::filesystem::path& folder) const;
};

}  // namespace capture_test
