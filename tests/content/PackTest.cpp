#include "PackTest.h"

#include <cstdlib>

#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/folders/Folders.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"

namespace pack_test {
namespace fs = std::filesystem;
namespace {

fs::path& Root() {
    static fs::path root;
    return root;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-packs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Root() = pattern;
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(v, (Root() / v).c_str(), 1);
        platform::FolderOptions options;
        options.contentDir = Content();
        options.dataDir = Data();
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

fs::path Content() { return fs::path(KESTREL_TEST_FIXTURES) / "packs"; }
fs::path Data() { return Root() / "data"; }

PackTest::PackTest() {
    platform::Prefs::DeleteAll();
    std::error_code ec;
    fs::remove_all(Data(), ec);
    fs::create_directories(Data(), ec);
    LocalDataManager::ResetClassState();
    ResourceLoader::ResetClassState();
    platform::AssetCatalogue::Clear();
    platform::AssetCatalogue::loadFrames = 2;
    platform::Random::InitState(7);
    EXPECT_TRUE(engine.scenes().LoadIndex((Content() / "scenes").string()));
}

PackTest::~PackTest() {
    platform::AssetCatalogue::loadFrames = 2;
    LocalDataManager::ResetClassState();
    ResourceLoader::ResetClassState();
}

int PackTest::FramesUntil(const std::function<bool()>& done, int limit) {
    int frames = 0;
    while (!done() && frames < limit) {
        engine.Frame();
        ++frames;
    }
    return frames;
}

DataPack* PackTest::MakePack(const std::string& templatePath) {
    auto tmpl = platform::Resources::Load<platform::Template>(templatePath);
    EXPECT_TRUE(tmpl) << templatePath;
    if (!tmpl) return nullptr;
    platform::SceneObject* obj = platform::Instantiate(tmpl);
    EXPECT_TRUE(obj);
    return obj ? obj->GetComponent<DataPack>() : nullptr;
}

std::string PackTest::ActiveScene() {
    platform::Scene* s = engine.scenes().GetActiveScene();
    return s ? s->name() : std::string();
}

std::vector<std::string> PackTest::Lines(const std::string& from) {
    std::vector<std::string> all = log->Texts();
    if (from.empty()) return all;
    auto it = std::find(all.begin(), all.end(), from);
    return std::vector<std::string>(it, all.end());
}

::testing::AssertionResult PackTest::InOrder(const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = log->Texts();
    std::size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size()) {
            std::string all;
            for (const auto& l : lines) all += "  " + l + "\n";
            return ::testing::AssertionFailure() << "\"" << want << "\" missing or out of order in:\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pack_test
