#include "FoundationTest.h"

#include <cstdlib>

#include "foundation/Analytics/GoogleAnalytics.h"
#include "foundation/Generic/GenericTimer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Application.h"
#include "platform/device/Permissions.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Screen.h"
#include "platform/prefs/Prefs.h"

namespace foundation_test {
namespace fs = std::filesystem;
namespace {

fs::path& RootPath() {
    static fs::path root;
    return root;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-foundation-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        RootPath() = pattern;
        fs::copy(fs::path(KESTREL_TEST_FIXTURES) / "content", Content(), fs::copy_options::recursive);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (RootPath() / v).c_str(), 1);
        for (const char* v : {"KESTREL_PERMISSIONS_CAMERA", "KESTREL_PERMISSIONS_STORAGE_WRITE",
                              "KESTREL_PERMISSIONS_STORAGE_READ", "KESTREL_PERMISSIONS_MICROPHONE"})
            ::unsetenv(v);
        platform::FolderOptions options;
        options.contentDir = Content();
        options.dataDir = Data();
        platform::Folders::Configure(options);
        platform::Prefs::Open(RootPath() / "prefs.sqlite");
    }
    void TearDown() override {
        platform::Prefs::Close();
        std::error_code ec;
        fs::remove_all(RootPath(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

fs::path Content() { return RootPath() / "content"; }
fs::path Data() { return RootPath() / "data"; }

SceneTest::SceneTest() {
    platform::Screen::Reset();
    platform::Permissions::Reset();
    platform::Prefs::DeleteAll();
    platform::Application::ClearOpenedUrls();
    TesselKit::Analytics::GoogleAnalytics::ClearScreens();
    TesselKit::Generic::GenericTimer::now = nullptr;
    EXPECT_TRUE(engine.scenes().LoadIndex((Content() / "scenes").string()));
}

SceneTest::~SceneTest() {
    platform::Permissions::Reset();
    TesselKit::Generic::GenericTimer::now = nullptr;
}

int SceneTest::FramesUntil(const std::function<bool()>& done, int limit) {
    int frames = 0;
    while (!done() && frames < limit) {
        engine.Frame();
        ++frames;
    }
    return frames;
}

std::string SceneTest::ActiveScene() const {
    auto* s = const_cast<platform::Engine&>(engine).scenes().GetActiveScene();
    return s ? s->name() : std::string();
}

}  // namespace foundation_test
