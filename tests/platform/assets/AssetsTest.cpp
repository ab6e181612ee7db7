/*
 * Checks bundles and the asset catalogue against a throwaway copy of the fixture content: what a
 * built bundle gives back, which damaged input is refused, and how instances made by key complete,
 * fail or are released. Catalogue operations move on as engine frames run, so tests start one, run
 * two frames and look at its status. The folders, caches, catalogue and loaded bundles are static
 * state shared between tests, so setup resets them and teardown unloads the bundles.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {

class AssetsTest : public ::testing::Test {
protected:
    // The folders must be configured and the catalogue cleared before a test asks for a key: the
    // catalogue is read on first use, and no test loads the good one by hand.
    void SetUp() override {
        // A copy of the fixture content, so the bundle written below stays out of the source tree.
        namespace fs = std::filesystem;
        // The process id keeps test programs that run side by side out of one another's folder;
        // leftovers under the same id are removed before the copy.
        kContent = (fs::temp_directory_path() / ("kestrel-assets-" + std::to_string(::getpid()))).string();
        fs::remove_all(kContent);
        fs::copy(std::string(KESTREL_TEST_FIXTURES) + "/content", kContent, fs::copy_options::recursive);
        FolderOptions o;
        o.contentDir = kContent;
        Folders::Configure(o);
        Resources::ClearCache();
        AssetCatalogue::Clear();
        // The tests below run exactly two frames before they expect an operation to be done.
        AssetCatalogue::loadFrames = 2;
        // A bundle of a template, a text and a picture under the read-only data folder.
        Texture2D pic(2, 2);
        pic.SetPixel(0, 0, Color32(255, 0, 0, 255));
        bundle = AssetBundle::Build({{"Pack_jpn.prefab", R"({"name": "Pack_jpn"})"},
                                     {"note.txt", "hello"},
                                     {"flag.png", pic.EncodeToPNG()}});
        std::filesystem::create_directories(kContent + "/StreamingAssets/bundles");
        // The temporary stream closes at the end of this statement, so the bundle is fully written
        // before a test opens it.
        std::ofstream(kContent + "/StreamingAssets/bundles/packs", std::ios::binary) << bundle;
    }
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        std::filesystem::remove_all(kContent);
    }
    std::string kContent;
    Engine engine{Engine::Options{1.f / 60.f}};
    std::string bundle;
};

TEST_F(AssetsTest, BundleRoundTripAndTypedLoads) {
    auto b = AssetBundle::LoadFromMemory(bundle, "packs");
    ASSERT_TRUE(b);
    // Names come back in byte order, upper case before lower case, not in the order given to
    // Build.
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Pack_jpn.prefab", "flag.png", "note.txt"}));
    EXPECT_TRUE(b->Contains("Pack_jpn"));
    EXPECT_TRUE(b->Contains("note.txt"));
    // A name matches with or without its extension, but the mere beginning of one does not.
    EXPECT_FALSE(b->Contains("Pack"));
    ASSERT_TRUE(b->LoadAsset<TextAsset>("note"));
    EXPECT_EQ(b->LoadAsset<TextAsset>("note")->text(), "hello");
    auto flag = b->LoadAsset<Texture2D>("flag");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->width(), 2);
    EXPECT_EQ(flag->GetPixel(0, 0).r, 255);
    auto tmpl = b->LoadAsset<Template>("Pack_jpn");
    ASSERT_TRUE(tmpl);
    SceneObject* o = Instantiate(*tmpl);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "Pack_jpn");
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    AssetBundle::UnloadAllAssetBundles(true);
    // b still keeps the bundle object alive, but unloading has emptied it.
    EXPECT_FALSE(b->Contains("note"));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_NE(SceneObject::Find("Pack_jpn"), nullptr) << "instances stay when their bundle goes";
}

TEST_F(AssetsTest, DamagedBundlesAreRejectedWithAnError) {
    // Two cases alter the good bundle by a few bytes, 3 cut off or 1 added, so its length must fit
    // exactly. "huge count" ends right after the count, with no entries behind it. Build accepts
    // the name "../escape.txt"; it is loading that refuses it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"wrong magic", "NOTABUNDLE\0\0\0\0"},
        {"cut short", bundle.substr(0, bundle.size() - 3)},
        {"trailing bytes", bundle + "x"},
        {"huge count", std::string("KBUNDLE1\xff\xff\xff\xff", 12)},
        {"unsafe name", AssetBundle::Build({{"../escape.txt", "x"}})},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ScopedLogCapture log;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes, "bad"));
        EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    }
}

TEST_F(AssetsTest, InstantiateByKeyCompletesOverFramesWithTheCallback) {
    auto op = AssetCatalogue::InstantiateAsync("Pack_eng");
    int calls = 0;
    op->OnCompleted([&](CatalogueOperation& done) {
        ++calls;
        EXPECT_EQ(done.status(), CatalogueStatus::Succeeded);
    });
    EXPECT_FALSE(op->isDone());
    engine.Frame();
    EXPECT_FALSE(op->isDone()) << "loads complete over frames, not at once";
    // With loadFrames at 2 this frame completes the operation, and the callback runs within it.
    engine.Frame();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(calls, 1);
    ASSERT_NE(op->result(), nullptr);
    EXPECT_EQ(op->result()->name(), "Pack_eng");
    EXPECT_NE(op->result()->FindChild("Voices"), nullptr);
    int late = 0;
    op->OnCompleted([&](CatalogueOperation&) { ++late; });
    EXPECT_EQ(late, 1) << "a callback added after completion runs at once";

    // Ref turns false once its object is destroyed, so it shows the effect of the release without
    // going through the handle. The second Release repeats the first and must change nothing.
    Ref<SceneObject> made = op->result();
    AssetCatalogue::Release(op);
    AssetCatalogue::Release(op);
    engine.Frame();
    EXPECT_FALSE(made) << "releasing the handle destroys the instance";
    EXPECT_FALSE(op->valid());
}

TEST_F(AssetsTest, FailuresCarryAnErrorText) {
    ScopedLogCapture log;
    struct Case {
        const char* key;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"Pack_unknown", "no entry for the key \"Pack_unknown\""},
        {"Pack_missing", "cannot be loaded"},
        {"Pack_broken", "cannot be instantiated"},
        {"Pack_badbundle", "bad bundle path"},
        {"Pack_nothing", "no entry for the key"},
    };
    std::vector<std::shared_ptr<CatalogueOperation>> ops;
    // The operations start together, so the same two frames finish them. A key without an entry
    // still gives an operation, one that fails, and not a null pointer.
    for (const auto& c : cases) ops.push_back(AssetCatalogue::InstantiateAsync(c.key));
    engine.Frame();
    engine.Frame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].key);
        ASSERT_TRUE(ops[i]->isDone());
        EXPECT_EQ(ops[i]->status(), CatalogueStatus::Failed);
        EXPECT_EQ(ops[i]->result(), nullptr);
        EXPECT_NE(ops[i]->error().find(cases[i].error), std::string::npos) << ops[i]->error();
    }
    EXPECT_TRUE(AssetCatalogue::HasKey("Pack_short"));
    EXPECT_FALSE(AssetCatalogue::HasKey("Pack_nothing"));
}

TEST_F(AssetsTest, ACatalogueThatCannotBeReadLeavesTheOneInUse) {
    // Makes sure the good catalogue is read before a bad one is tried; otherwise there would be
    // none in use to keep.
    ASSERT_TRUE(AssetCatalogue::HasKey("Pack_short"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"entries": )" + std::string(100000, '[') + std::string(100000, ']') + "}", "nests deeper"},
        {R"({"entries": {"Pack_x": "res:x"}, "n": 1e400})", "out of range"},
        {R"({"entries": 3})", "needs an \"entries\" object"},
        {"", "not valid JSON"},
    };
    const std::string path = kContent + "/bad_catalogue.json";
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(why);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        ScopedLogCapture log;
        // A catalogue is taken whole or not at all: the second text has an entry for Pack_x, but
        // 1e400 is beyond the range of a double and fails the file. The first nests 100000 arrays,
        // which could exhaust the stack of a recursive parser, and is refused for its depth.
        EXPECT_FALSE(AssetCatalogue::Load(path));
        auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(why), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("bad_catalogue.json"), std::string::npos) << errors[0];
        EXPECT_TRUE(AssetCatalogue::HasKey("Pack_short")) << "the catalogue in use stays";
        EXPECT_FALSE(AssetCatalogue::HasKey("Pack_x"));
    }
}

TEST_F(AssetsTest, BundledTemplateThroughTheCatalogue) {
    auto op = AssetCatalogue::InstantiateAsync("Pack_bundled");
    engine.Frame();
    engine.Frame();
    ASSERT_EQ(op->status(), CatalogueStatus::Succeeded) << op->error();
    // The instance is named by the template in the bundle, not by the key it was asked for with.
    EXPECT_EQ(op->result()->name(), "Pack_jpn");
}

}  // namespace
