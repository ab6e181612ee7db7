#include "UiTest.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Screen.h"

namespace ui_test {
namespace fs = std::filesystem;
namespace {

fs::path& RootPath() {
    static fs::path root;
    return root;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-ui-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        RootPath() = pattern;
        fs::copy(fs::path(KESTREL_TEST_FIXTURES) / "content", Content(), fs::copy_options::recursive);
        const fs::path prefabs = "Resources/!TesselKit/Prefab";
        fs::create_directories(Content() / prefabs);
        for (const char* name : {"MessageBox", "NotificationManager", "NotificationBox", "TweenController"})
            fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / prefabs / (std::string(name) + ".prefab"),
                          Content() / prefabs / (std::string(name) + ".prefab"));
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (RootPath() / v).c_str(), 1);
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

fs::path Content() { return RootPath() / "content"; }

UiTest::UiTest() {
    platform::Screen::Reset();
    EXPECT_TRUE(engine.scenes().LoadIndex((Content() / "scenes").string()));
}

void UiTest::RunSeconds(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) engine.Frame();
}

platform::SceneObject* UiTest::At(const std::string& path) {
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

bool UiTest::Shown(const std::string& path) {
    platform::SceneObject* o = At(path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return o && o->activeSelf();
}

}  // namespace ui_test
