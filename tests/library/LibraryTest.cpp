#include "LibraryTest.h"

#include <cstdlib>

#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Screen.h"
#include "platform/prefs/Prefs.h"

namespace library_test {
namespace fs = std::filesystem;
namespace {

fs::path& RootPath() {
    static fs::path root;
    return root;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-library-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        RootPath() = pattern;
        fs::copy(fs::path(KESTREL_TEST_FIXTURES) / "content", Content(), fs::copy_options::recursive);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (RootPath() / v).c_str(), 1);
        platform::FolderOptions options;
        options.contentDir = Content();
        options.dataDir = RootPath() / "data";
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

SceneTest::SceneTest() {
    platform::Screen::Reset();
    platform::Prefs::DeleteAll();
    EXPECT_TRUE(engine.scenes().LoadIndex((Content() / "scenes").string()));
}

SceneTest::~SceneTest() = default;

void SceneTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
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

int SceneTest::LogCount(const std::string& text) const {
    int n = 0;
    for (const auto& line : const_cast<platform::ScopedLogCapture&>(log)->Texts())
        if (line == text) ++n;
    return n;
}

}  // namespace library_test
