#include "ArTest.h"

#include <cstdlib>
#include <filesystem>

#include "ar/mainFeatures.h"
#include "ar/mainXRSettings.h"
#include "foundation/SceneLoader.h"
#include "platform/ar/ArSession.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/prefs/Prefs.h"
#include "platform/xr/XRSettings.h"

namespace ar_test {
namespace fs = std::filesystem;
namespace {

fs::path& Root() {
    static fs::path root;
    return root;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-ar-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Root() = pattern;
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (Root() / v).c_str(), 1);
        platform::FolderOptions options;
        options.contentDir = KESTREL_SOURCE_CONTENT_DIR;
        options.dataDir = Root() / "data";
        platform::Folders::Configure(options);
        platform::Prefs::Open(Root() / "prefs.sqlite");
    }
    void TearDown() override {
        platform::Prefs::Close();
        std::error_code ec;
        fs::remove_all(Root(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

KESTREL_COMPONENT(FakeTapDino);

std::vector<std::string>& FakeTapDino::selected() {
    static std::vector<std::string> s;
    return s;
}

void FakeTapDino::OnTapDino() { selected().push_back(gameObject().name()); }

ArTest::ArTest() {
    platform::Prefs::DeleteAll();
    platform::XRSettings::Reset();
    platform::ArSession::Install(engine);
    mainFeatures::onARVR = false;
    FakeTapDino::selected().clear();
}

ArTest::~ArTest() {
    platform::XRSettings::Reset();
    platform::Settings::ClearOverrides();
    SceneLoader::isSwitchRunning = nullptr;
    mainXRSettings::switchTracker = platform::RoutineHandle();
    mainFeatures::onARVR = false;
}

void ArTest::Load(const std::string& json) {
    engine.scenes().LoadFromJson("dino_ARVR_EasyAR", nlohmann::json::parse(json), platform::LoadSceneMode::Single);
}

void ArTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
}

platform::SceneObject* ArTest::At(const std::string& path) {
    const std::string rest = path.substr(1);
    const auto slash = rest.find('/');
    platform::SceneObject* root = nullptr;
    for (platform::Scene* s : engine.scenes().AllScenes())
        if (!root) root = s->FindRoot(rest.substr(0, slash));
    platform::SceneObject* o = root && slash != std::string::npos ? root->FindChild(rest.substr(slash + 1)) : root;
    EXPECT_NE(o, nullptr) << path;
    return o;
}

}  // namespace ar_test
