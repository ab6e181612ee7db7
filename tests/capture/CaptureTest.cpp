#include "CaptureTest.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "capture/CaptureManager.h"
#include "capture/VideoCapture.h"
#include "ui/LoopTypingTween.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/capture/Gallery.h"
#include "platform/capture/Share.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Permissions.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Input.h"
#include "platform/script/ScriptRunner.h"

namespace capture_test {
namespace fs = std::filesystem;
namespace {

fs::path& RootPath() {
    static fs::path root;
    return root;
}

void WriteWavTone(const fs::path& file, double seconds, int rate) {
    const int n = static_cast<int>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(static_cast<std::uint32_t>(n * 2));
    // A growl: a low tone swept up and down with a rough edge.
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = 110 + 60 * std::sin(2 * 3.14159265 * 1.5 * t);
        const double v = 0.5 * std::sin(2 * 3.14159265 * f * t) + 0.15 * std::sin(2 * 3.14159265 * 3 * f * t);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-capture-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        RootPath() = pattern;
        MakeContent(Content());
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (RootPath() / v).c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", Pictures().c_str(), 1);
        ::setenv("XDG_VIDEOS_DIR", Videos().c_str(), 1);
        platform::FolderOptions options;
        options.contentDir = Content();
        options.dataDir = RootPath() / "data";
        platform::Folders::Configure(options);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(RootPath(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

fs::path Root() { return RootPath(); }
fs::path Content() { return RootPath() / "content"; }
fs::path Pictures() { return RootPath() / "Pictures"; }
fs::path Videos() { return RootPath() / "Videos"; }

void MakeContent(const fs::path& content) {
    fs::copy(fs::path(KESTREL_TEST_FIXTURES) / "content", content, fs::copy_options::recursive);
    const fs::path prefabs = "Resources/!TesselKit/Prefab";
    fs::create_directories(content / prefabs);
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
            const auto v = static_cast<std::uint8_t>(y * 255 / 35);
            desk.SetPixel(x, y, platform::Color32(static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(255 - v), v, 255));
        }
    std::ofstream(content / "Resources/Textures/desk.png", std::ios::binary) << desk.EncodeToPNG();
    std::ofstream(content / "Resources/Materials/dino.mat") << R"({"shader": "Unlit/Color", "color": [0.85, 0.1, 0.1, 1]})";
    WriteWavTone(content / "Resources/Audio/roar.wav", 2.0, 48000);
}

CaptureTest::CaptureTest() {
    // The message box template's typing dots live in a file of the ui library nothing else here
    // uses, so its own registration is not linked in.
    platform::TypeRegistry::Instance().Register<TesselKit::LoopTypingTween>("LoopTypingTween");
    platform::RegisterAudio();
    platform::RenderSystem::RegisterTypes();
    platform::Screen::Reset();
    platform::Permissions::Reset();
    platform::Gallery::ClearSavedFiles();
    platform::Share::ClearShared();
    std::error_code ec;
    fs::remove_all(Pictures(), ec);
    fs::remove_all(Videos(), ec);
    EXPECT_TRUE(engine.scenes().LoadIndex((Content() / "scenes").string()));
}

CaptureTest::~CaptureTest() { platform::Permissions::Reset(); }

void CaptureTest::LoadBooth() {
    ASSERT_TRUE(engine.scenes().LoadScene("booth"));
    // Loaded, started, and the gallery saver the notification manager made has started too.
    engine.RunFrames(3);
}

void CaptureTest::RunSeconds(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) engine.Frame();
}

platform::SceneObject* CaptureTest::At(const std::string& path) {
    // Hidden objects too (SceneObject::Find sees active ones only).
    const auto slash = path.find('/', 1);
    const std::string rootName = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    for (platform::Scene* s : engine.scenes().AllScenes())
        for (auto& root : s->rootObjects()) {
            if (root->name() != rootName) continue;
            if (slash == std::string::npos) return root.get();
            if (platform::SceneObject* o = root->FindChild(path.substr(slash + 1))) return o;
        }
    return nullptr;
}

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
    for (int i = 0; i < 5 && !video.finishOperation(); ++i) RunFrames(1);
    if (!video.finishOperation()) return;
    video.finishOperation()->Wait();
    for (int i = 0; i < 5 && video.IsCapturing(); ++i) RunFrames(1);
}

std::size_t CaptureTest::FilesIn(const fs::path& folder) const {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) ++n;
    return n;
}

}  // namespace capture_test
