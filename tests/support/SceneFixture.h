#pragma once
// The set-up that scene tests share, header only (every test executable may include it):
//  - RunFolders: one temporary tree for the whole run of a test executable, with the XDG folders,
//    the data folder and (if asked) a preference store inside it, and a content folder that is a
//    copy of the fixtures plus the app's own files the tests drive; removed at the end of the run.
//  - SceneFixture: per test a fresh engine with the modules every run installs, a log capture and
//    the frame helpers (frames, frames until, seconds, objects by path).
//
//   [[maybe_unused]] ::testing::Environment* const kRun =
//       kestrel_test::RunFolders::Register(kestrel_test::RunFolderOptions("library").CopyFixtures());
//   class LibraryTest : public kestrel_test::SceneFixture {
//   protected:
//       LibraryTest() : SceneFixture(1.f / 60.f) { LoadIndex(); }
//   };
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace kestrel_test {

// What the run's tree holds: RunFolderOptions("library").CopyFixtures() ...
struct RunFolderOptions {
    explicit RunFolderOptions(std::string treeName) : name(std::move(treeName)) {}
    // Copy the executable's fixtures/content into Content().
    RunFolderOptions& CopyFixtures() {
        copyFixtures = true;
        return *this;
    }
    // Copy these of the app's templates (Resources/!TesselKit/Prefab/<name>.prefab) into Content().
    RunFolderOptions& AppTemplates(std::vector<std::string> names) {
        appTemplates = std::move(names);
        return *this;
    }
    // Use this content folder as it is instead of Content() (e.g. the app's own, read only).
    RunFolderOptions& ContentDir(std::filesystem::path folder) {
        contentDir = std::move(folder);
        return *this;
    }
    // No preference store (by default one is opened at Root()/prefs.sqlite).
    RunFolderOptions& NoPreferences() {
        preferences = false;
        return *this;
    }
    // Runs after the copies, before the folders are configured (more content, more variables).
    RunFolderOptions& Prepare(std::function<void()> fn) {
        prepare = std::move(fn);
        return *this;
    }

    std::string name;  // the tree is <temp>/kestrel-<name>-XXXXXX
    bool copyFixtures = false;
    std::vector<std::string> appTemplates;
    std::optional<std::filesystem::path> contentDir;
    bool preferences = true;
    std::function<void()> prepare;
};

class RunFolders : public ::testing::Environment {
public:
    // One tree per executable: a second registration (another file of the same executable) adds
    // what it asks for to the first one's.
    static ::testing::Environment* Register(RunFolderOptions options) {
        RunFolders*& first = State().registered;
        if (!first) {
            first = new RunFolders(std::move(options));
            return ::testing::AddGlobalTestEnvironment(first);
        }
        RunFolderOptions& o = first->options_;
        o.copyFixtures = o.copyFixtures || options.copyFixtures;
        o.preferences = o.preferences || options.preferences;
        o.appTemplates.insert(o.appTemplates.end(), options.appTemplates.begin(), options.appTemplates.end());
        if (options.contentDir && !o.contentDir) o.contentDir = options.contentDir;
        if (options.prepare) {
            o.prepare = [before = std::move(o.prepare), more = std::move(options.prepare)] {
                if (before) before();
                more();
            };
        }
        return first;
    }
    static std::filesystem::path Root() { return State().root; }
    // The folder the run's content is in (a copy of the fixtures, or the given content folder).
    static std::filesystem::path Content() {
        return State().contentDir ? *State().contentDir : State().root / "content";
    }
    static std::filesystem::path Data() { return State().root / "data"; }

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / ("kestrel-" + options_.name + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make " << pattern;
        State().root = pattern;
        State().contentDir = options_.contentDir;
        if (options_.copyFixtures) {
            const fs::path fixtures = fs::path(KESTREL_TEST_FIXTURES) / "content";
            if (fs::exists(fixtures)) fs::copy(fixtures, Content(), fs::copy_options::recursive);
        }
        const fs::path prefabs = "Resources/!TesselKit/Prefab";
        if (!options_.appTemplates.empty()) fs::create_directories(Content() / prefabs);
        for (const std::string& name : options_.appTemplates)
            fs::copy_file(fs::path(KESTREL_SOURCE_CONTENT_DIR) / prefabs / (name + ".prefab"),
                          Content() / prefabs / (name + ".prefab"), fs::copy_options::overwrite_existing);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (Root() / v).c_str(), 1);
        if (options_.prepare) options_.prepare();
        platform::FolderOptions folders;
        folders.contentDir = Content();
        folders.dataDir = Data();
        platform::Folders::Configure(folders);
        if (options_.preferences) platform::Prefs::Open(Root() / "prefs.sqlite");
    }
    void TearDown() override {
        if (options_.preferences) platform::Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(Root(), ec);
    }

private:
    struct Paths {
        std::filesystem::path root;
        std::optional<std::filesystem::path> contentDir;
        RunFolders* registered = nullptr;
    };
    static Paths& State() {
        static Paths paths;
        return paths;
    }
    explicit RunFolders(RunFolderOptions options) : options_(std::move(options)) {}
    RunFolderOptions options_;
};

class SceneFixture : public ::testing::Test {
protected:
    explicit SceneFixture(float frameTime) : engine{platform::Engine::Options{frameTime}}, frameTime_(frameTime) {
        platform::Screen::Reset();
    }

    // Loads the scene index of the run's content (or of `folder`).
    bool LoadIndex(const std::filesystem::path& folder = RunFolders::Content() / "scenes") {
        const bool loaded = engine.scenes().LoadIndex(folder.string());
        EXPECT_TRUE(loaded) << "no scene index in " << folder;
        return loaded;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
    // Runs frames until `done` or `limit` frames; returns the frames run.
    int FramesUntil(const std::function<bool()>& done, int limit = 2000) {
        int frames = 0;
        for (; !done() && frames < limit; ++frames) engine.Frame();
        return frames;
    }
    // Runs the frames that cover `seconds` of scaled time at the fixture's frame time.
    void RunSeconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / frameTime_))); }

    std::string ActiveScene() const {
        auto* s = const_cast<platform::Engine&>(engine).scenes().GetActiveScene();
        return s ? s->name() : std::string();
    }
    // The object at a path ("/MessageBox/Canvas/MessagePanel") in any loaded scene, hidden or
    // not; null when missing.
    platform::SceneObject* ObjectAt(const std::string& path) const {
        const auto slash = path.find('/', 1);
        const std::string rootName = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        for (platform::Scene* s : const_cast<platform::Engine&>(engine).scenes().AllScenes())
            for (auto& root : s->rootObjects()) {
                if (root->name() != rootName) continue;
                if (slash == std::string::npos) return root.get();
                if (platform::SceneObject* o = root->FindChild(path.substr(slash + 1))) return o;
            }
        return nullptr;
    }
    // Its own active flag; a missing object fails the test.
    bool Shown(const std::string& path) const {
        platform::SceneObject* o = ObjectAt(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o && o->activeSelf();
    }
    // The captured lines that are exactly `text`.
    int LogCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : const_cast<platform::ScopedLogCapture&>(log)->Texts())
            if (line == text) ++n;
        return n;
    }

    platform::Engine engine;
    Modules modules{engine};
    platform::ScopedLogCapture log;

private:
    float frameTime_;
};

}  // namespace kestrel_test
