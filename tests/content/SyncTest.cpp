#include "SyncTest.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/net/WebRequest.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace sync_test {
namespace fs = std::filesystem;

SyncTest::SyncTest() {
    env.Set("XDG_CONFIG_HOME", Config().string())
        .Set("XDG_DATA_HOME", (tmp / "xdg-data").string())
        .Set("XDG_STATE_HOME", (tmp / "xdg-state").string())
        .Set("XDG_CACHE_HOME", (tmp / "xdg-cache").string())
        .Set("HOME", (tmp / "home").string());
    for (const char* key : {"KESTREL_LANGUAGE_SERVER", "KESTREL_STORAGE_URL", "KESTREL_SIGNED_URL_ENDPOINT",
                            "KESTREL_METADATA_URL", "KESTREL_STREAMING_URL"})
        env.Set(key, std::nullopt);
    fs::create_directories(tmp / "home");
    const fs::path prefabs = "Resources/!TesselKit/Prefab";
    fs::create_directories(Content() / prefabs);
    for (const char* name : {"MessageBox", "DownloadController", "TweenController"})
        fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / prefabs / (std::string(name) + ".prefab"),
                      Content() / prefabs / (std::string(name) + ".prefab"));
    platform::FolderOptions options;
    options.contentDir = Content();
    options.dataDir = Data();
    platform::Folders::Configure(options);
    platform::Settings::ClearOverrides();
    platform::Settings::Load(tmp / "no-settings.json");
    platform::Prefs::OpenDefault();
    platform::WebRequest::SetPaceFixedStep(true);
}

SyncTest::~SyncTest() {
    platform::Prefs::Close();
    platform::Settings::ClearOverrides();
}

bool SyncTest::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine.Frame();
    }
    return true;
}

void SyncTest::Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame();
}

bool SyncTest::Logged(platform::LogLevel level, const std::string& text) {
    const auto lines = log->Texts(level);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

platform::SceneObject* SyncTest::At(const std::string& path) {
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

bool SyncTest::Shown(const std::string& path) {
    platform::SceneObject* o = At(path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return o && o->activeSelf();
}

std::string SyncTest::Label(const std::string& path) {
    platform::SceneObject* o = At(path);
    platform::Text* t = o ? o->GetComponent<platform::Text>() : nullptr;
    return t ? t->text : "<no label at " + path + ">";
}

void SyncTest::Click(const std::string& path) {
    platform::SceneObject* o = At(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not on screen";
    o->GetComponent<platform::Button>()->Press();
}

std::vector<std::string> SyncTest::FilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if ((it->is_regular_file() || it->is_symlink()) && it->path().filename() != platform::Folders::kDataFolderMarker)
            files.push_back(fs::relative(it->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace sync_test
