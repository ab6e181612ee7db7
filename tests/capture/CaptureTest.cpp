/*
 * Prepares the content and folders for the capture tests and gives them the steps they share.
 * Before the tests run, a content tree is put together from the fixtures, some of the
 * application's own prefabs and a generated picture, material and sound, and the picture and video
 * folders are pointed into the run's temporary tree. The fixture empties those folders for each
 * test, and its helpers load the booth, press and release by script, wait for a video and count
 * files.
 */
#include "CaptureTest.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "capture/CaptureManager.h"
#include "capture/GallerySaveNotification.h"
#include "capture/VideoCapture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/capture/Gallery.h"
#include "platform/capture/Share.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Permissions.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Input.h"
#include "platform/script/ScriptRunner.h"
#include "support/Wav.h"

namespace capture_test {
namespace fs = std::filesystem;
namespace {

void WriteWavTone(const fs::path& file, double seconds, int rate) {
    // A growl: a low tone swept up and down with a rough edge.
    kestrel_test::WriteMonoWav(file, rate, static_cast<int>(seconds * rate), [rate](int i) {
        const double t = static_cast<double>(i) / rate;
        // Moves between 50 and 170, one and a half times a second.
        const double f = 110 + 60 * std::sin(2 * 3.14159265 * 1.5 * t);
        // The two parts add up to at most 0.65, so the sample stays within about 21300 and fits 16
        // bits.
        const double v = 0.5 * std::sin(2 * 3.14159265 * f * t) + 0.15 * std::sin(2 * 3.14159265 * 3 * f * t);
        return static_cast<std::int16_t>(v * 32767);
    });
}

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("capture").NoPreferences().Prepare([] {
         // The content goes into the run's own folder, so that folder has to exist before this
         // runs.
         MakeContent(Content());
         ::setenv("XDG_PICTURES_DIR", Pictures().c_str(), 1);
         ::setenv("XDG_VIDEOS_DIR", Videos().c_str(), 1);
     }));

}  // namespace

fs::path Root() { return kestrel_test::RunFolders::Root(); }
fs::path Content() { return kestrel_test::RunFolders::Content(); }
fs::path Pictures() { return Root() / "Pictures"; }
fs::path Videos() { return Root() / "Videos"; }

void MakeContent(const fs::path& content) {
    // This copy does not overwrite, so a file already present in the target makes it throw; the
    // target has to be fresh.
    fs::copy(fs::path(KESTREL_TEST_FIXTURES) / "content", content, fs::copy_options::recursive);
    const fs::path prefabs = "Resources/!TesselKit/Prefab";
    fs::create_directories(content / prefabs);
    // These come from the application's real content and replace fixture files of the same name,
    // so the tests run with the prefabs the application uses.
    for (const char* name : {"MessageBox", "NotificationManager", "NotificationBox", "TweenController", "CaptureController",
                             "NativeGalleryPermission"})
        fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / prefabs / (std::string(name) + ".prefab"),
                      content / prefabs / (std::string(name) + ".prefab"), fs::copy_options::overwrite_existing);
    fs::create_directories(content / "Resources/Textures");
    fs::create_directories(content / "Resources/Materials");
    fs::create_directories(content / "Resources/Audio");
    // The camera picture: blue at the top fading to yellow at the bottom.
    platform::Texture2D desk(64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            // Runs from 0 in the bottom row to 255 in row 35; row 17 gives 17 * 255 / 35 = 123,
            // hence the colour (132, 132, 123).
            const auto v = static_cast<std::uint8_t>(y * 255 / 35);
            desk.SetPixel(x, y, platform::Color32(static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(255 - v), v, 255));
        }
    std::ofstream(content / "Resources/Textures/desk.png", std::ios::binary) << desk.EncodeToPNG();
    std::ofstream(content / "Resources/Materials/dino.mat") << R"({"shader": "Unlit/Color", "color": [0.85, 0.1, 0.1, 1]})";
    // Two seconds at 48000 samples a second: 96000 samples.
    WriteWavTone(content / "Resources/Audio/roar.wav", 2.0, 48000);
}

CaptureTest::CaptureTest() : SceneFixture(kFrame) {
    // Every save shows in the notification box, as in the app.
    TesselKit::ConnectGallerySaveNotification();
    platform::RegisterAudio();
    platform::RenderSystem::RegisterTypes();
    // Permission answers, saved files and shared items are kept in statics, so they are cleared
    // before the test uses them.
    platform::Permissions::Reset();
    platform::Gallery::ClearSavedFiles();
    platform::Share::ClearShared();
    std::error_code ec;
    // With an error code, a failed removal does not throw.
    fs::remove_all(Pictures(), ec);
    fs::remove_all(Videos(), ec);
    LoadIndex();
}

CaptureTest::~CaptureTest() { platform::Permissions::Reset(); }

void CaptureTest::LoadBooth() {
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(engine.scenes().LoadScene("booth"));
    // Loaded, started, and the gallery saver the notification manager made has started too.
    engine.RunFrames(3);
}

// Plays a script of one step: the runner applies the press before the frame, so that frame already
// sees it. Release makes a runner of its own, which lets a test run as many frames as it likes in
// between to hold the button.
void CaptureTest::Press(const nlohmann::json& path) {
    platform::ScriptRunner runner(engine);
    runner.Load(nlohmann::json::array({{{"press", path}}}));
    runner.BeforeFrame();
    engine.Frame();
}

void CaptureTest::Release(const nlohmann::json& path) {
    platform::ScriptRunner runner(engine);
    runner.Load(nlohmann::json::array({{{"release", path}}}));
    runner.BeforeFrame();
    engine.Frame();
}

void CaptureTest::WaitForVideo(TesselKit::Capture::VideoCapture& video) {
    // The operation may appear only some frames after the recording is stopped, so up to 5 are
    // run; if there is still none, the helper returns without failing the test.
    for (int i = 0; i < 5 && !video.finishOperation(); ++i) RunFrames(1);
    if (!video.finishOperation()) return;
    // Blocks until the file is finished, with no frames running. The component needs frames to
    // notice that, so up to 5 more follow until it no longer reports capturing.
    video.finishOperation()->Wait();
    for (int i = 0; i < 5 && video.IsCapturing(); ++i) RunFrames(1);
}

std::size_t CaptureTest::FilesIn(const fs::path& folder) const {
    std::size_t n = 0;
    std::error_code ec;
    // A folder that does not exist gives the end iterator through the error code and so counts as
    // 0 files.
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) ++n;
    return n;
}

}  // namespace capture_test
