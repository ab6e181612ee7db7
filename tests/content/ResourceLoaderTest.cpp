#include <cstdlib>

#include <gtest/gtest.h>

#include "PackTest.h"
#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Text.h"

namespace pack_test {
namespace {

namespace fs = std::filesystem;
using platform::Prefs;
using platform::testing::TempDir;
using platform::testing::WriteText;

constexpr float kFrame = 1.f / 60.f;

class ResourceLoaderTest : public PackTest {
protected:
    void LoadLoadingScene() { engine.scenes().LoadNow("Loading", platform::LoadSceneMode::Single); }
    ResourceLoader* Loader() { return ResourceLoader::instance.get(); }
    LocalDataManager* Manager() { return LocalDataManager::instance.get(); }
    std::string Label(const char* path) {
        platform::SceneObject* o = platform::SceneObject::Find(path);
        platform::Text* t = o ? o->GetComponent<platform::Text>() : nullptr;
        return t ? t->text : std::string("<gone>");
    }
    // Frames until the splash is shown (or the next scene asked for).
    int UntilDone(int limit = 3000) {
        return FramesUntil([&] { return Loader() && Loader()->isPlaying; }, limit);
    }
};

TEST_F(ResourceLoaderTest, AFirstStartWritesTheDefaultsAndStepsThroughTheStatusLines) {
    Prefs::SetString("online", "ya");
    LoadLoadingScene();
    engine.Frame();
    ASSERT_TRUE(Loader());
    EXPECT_EQ(Label("/Canvas/Status"), "checking ...");
    EXPECT_EQ(Loader()->nextProgress, 1.f);
    EXPECT_EQ(Prefs::GetString("lang"), "eng");
    EXPECT_EQ(Prefs::GetInt("vo_mode", -1), 1);
    engine.Frame();
    EXPECT_EQ(Label("/Canvas/Status"), "checking local data ...");
    EXPECT_EQ(Loader()->nextProgress, 50.f);

    // The offline road starts one second after the set-up, once.
    const int untilTimeOut = FramesUntil([&] { return log->Contains("Time out"); });
    EXPECT_NEAR(untilTimeOut, 60, 2);
    UntilDone();
    ASSERT_TRUE(Loader()->isPlaying);
    EXPECT_EQ(Label("/Canvas/Status"), "preparing contents ...");
    EXPECT_EQ(Label("/Canvas/Percent"), "100.0%");
    EXPECT_FALSE(Prefs::HasKey("online"));
    platform::SceneObject* splash = platform::SceneObject::Find("/Splash");
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->activeSelf());

    const fs::path list = Content() / "StreamingAssets/Lang/langlist.json";
    EXPECT_TRUE(InOrder({"Current Language : eng", "Time out", "Detected lang set : eng", "langlist path: " + list.string(),
                         "downloaded text: " + platform::testing::ReadText(list), "Loading offline data",
                         "LoadLocalDataPack", "currentLang: eng", "packName: DataPack_eng", "LoadAddressable completed!",
                         "Request timed out"}));
    const auto lines = log->Texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Time out"), 1);
    EXPECT_EQ(ResourceLoader::sk_country, (std::vector<std::string>{"eng", "jpn", "ind"}));
    EXPECT_EQ(ResourceLoader::thumb_url, "https://example.invalid/flags/eng.png");
    EXPECT_EQ(LocalDataManager::sk2country.at("ind"), "indonesian");

    // Nothing moves once the splash is shown.
    const float shown = Loader()->loadProgress;
    engine.RunFrames(30);
    EXPECT_EQ(Loader()->loadProgress, shown);
    EXPECT_EQ(ActiveScene(), "Loading");
}

TEST_F(ResourceLoaderTest, PreferencesThatAreSetAreKeptAnEmptyLanguageIsNot) {
    struct Case {
        const char* lang;
        int voMode;  // -1: absent
        std::string expectLang;
        int expectVoMode;
        std::string pack;
    };
    for (const Case& c : {Case{"", 2, "eng", 2, "DataPack_eng"}, Case{"jpn", -1, "jpn", 1, "DataPack_jpn"},
                          Case{"jpn", 0, "jpn", 0, "DataPack_jpn"}}) {
        SCOPED_TRACE(c.lang);
        Prefs::DeleteAll();
        Prefs::SetString("lang", c.lang);
        if (c.voMode >= 0) Prefs::SetInt("vo_mode", c.voMode);
        LoadLoadingScene();
        UntilDone();
        EXPECT_EQ(Prefs::GetString("lang"), c.expectLang);
        EXPECT_EQ(Prefs::GetInt("vo_mode", -1), c.expectVoMode);
        ASSERT_TRUE(Manager() && Manager()->dataPack);
        EXPECT_EQ(Manager()->dataPack->gameObject().name(), c.pack);
        // A fresh run for the next case.
        engine.scenes().LoadScene("dino_ARVR_EasyAR", 0);
        engine.Frame();
        for (auto* root : {Loader() ? &Loader()->gameObject() : nullptr, Manager() ? &Manager()->gameObject() : nullptr})
            if (root) platform::Destroy(root);
        if (Manager() && Manager()->dataPack) platform::Destroy(&Manager()->dataPack->gameObject());
        engine.Frame();
        LocalDataManager::ResetClassState();
        ResourceLoader::ResetClassState();
    }
}

TEST_F(ResourceLoaderTest, ThePercentageClimbsAtFiveToTwentyPointsASecondAndNeverPassesOneHundred) {
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        platform::Random::InitState(seed);
        LocalDataManager::ResetClassState();
        ResourceLoader::ResetClassState();
        LoadLoadingScene();
        float last = 0;
        std::string lastShown = "0.0%";
        int frames = 0;
        while (!(Loader() && Loader()->isPlaying) && frames++ < 3000) {
            engine.Frame();
            const float now = Loader()->loadProgress;
            const float step = now - last;
            if (step != 0) {
                EXPECT_GE(step, 5 * kFrame - 1e-4f) << "frame " << frames;
                EXPECT_LE(step, 20 * kFrame + 1e-4f) << "frame " << frames;
            }
            const std::string shown = Label("/Canvas/Percent");
            ASSERT_EQ(shown.back(), '%');
            const float value = std::strtof(shown.c_str(), nullptr);
            EXPECT_LE(value, 100.f);
            EXPECT_GE(value, std::strtof(lastShown.c_str(), nullptr)) << shown << " after " << lastShown;
            ASSERT_EQ(shown.find('.'), shown.size() - 3) << "one decimal: " << shown;
            last = now;
            lastShown = shown;
        }
        EXPECT_EQ(lastShown, "100.0%");
        EXPECT_GE(Loader()->loadProgress, 100.f);
        // At 5 to 20 points a second, 0 to 100 takes 5 to 20 seconds.
        EXPECT_GE(frames, 5 * 60);
        EXPECT_LE(frames, 20 * 60 + 1);
    }
}

TEST_F(ResourceLoaderTest, ThePercentageHoldsAtFiftyWhileAPackLoadsSlowly) {
    platform::AssetCatalogue::loadFrames = 900;  // 15 seconds
    LoadLoadingScene();
    FramesUntil([&] { return log->Contains("fullPath: DataPack_eng"); });
    float highest = 0;
    int waited = 0;
    while (!log->Contains("LoadAddressable completed!") && waited++ < 2000) {
        engine.Frame();
        highest = std::max(highest, Loader()->loadProgress);
        ASSERT_LE(Loader()->loadProgress, 50.f + 20 * kFrame);
        if (!log->Contains("LoadAddressable completed!")) {
            ASSERT_EQ(Loader()->nextProgress, 50.f);
        }
    }
    EXPECT_GE(waited, 850);
    EXPECT_GE(highest, 50.f) << "it had the time to reach 50";
    EXPECT_LE(std::strtof(Label("/Canvas/Percent").c_str(), nullptr), 50.4f);
    UntilDone();
    EXPECT_EQ(Label("/Canvas/Percent"), "100.0%");
}

TEST_F(ResourceLoaderTest, WithoutASplashObjectTheArSceneLoadsDirectly) {
    LoadLoadingScene();
    engine.Frame();
    platform::SceneObject* splash = engine.scenes().GetActiveScene()->FindRoot("Splash");
    ASSERT_TRUE(splash);
    platform::Destroy(splash);
    UntilDone();
    engine.Frame();
    EXPECT_TRUE(log->Contains("ResourceLoader: the splash object is gone; going on to the AR scene"));
    EXPECT_EQ(ActiveScene(), "dino_ARVR_EasyAR");
    ASSERT_TRUE(Loader()) << "the loader survives the scene load";
    ASSERT_TRUE(Manager());
    EXPECT_TRUE(Manager()->dataPack);
}

TEST_F(ResourceLoaderTest, ABuiltinListThatCannotBeReadLeavesTheListsEmptyAndLoadingGoesOn) {
    TempDir content;
    fs::copy(Content(), content.Path(), fs::copy_options::recursive);
    const fs::path list = content / "StreamingAssets/Lang/langlist.json";
    const platform::FolderOptions before = platform::Folders::Options();
    struct Restore {
        platform::FolderOptions options;
        ~Restore() { platform::Folders::Configure(options); }
    } restore{before};
    platform::FolderOptions options = before;
    options.contentDir = content.Path();
    platform::Folders::Configure(options);

    struct Case {
        std::optional<std::string> text;  // nullopt: no file
        std::vector<std::string> lines;
    };
    const std::string p = list.string();
    for (const Case& c : {Case{std::nullopt, {"ERROR is File not exists " + p, "downloaded text: ", "ERROR is NullOrWhiteSpace " + p}},
                          Case{" \n\t", {"downloaded text:  \n\t", "ERROR is NullOrWhiteSpace " + p}},
                          Case{"{\"country\": 5}", {"downloaded text: {\"country\": 5}"}}}) {
        SCOPED_TRACE(c.text.value_or("<none>"));
        fs::remove(list);
        if (c.text) WriteText(list, *c.text);
        LocalDataManager::ResetClassState();
        ResourceLoader::ResetClassState();
        ResourceLoader::country = {"stale"};
        log->Clear();
        LoadLoadingScene();
        UntilDone();
        ASSERT_TRUE(Loader() && Loader()->isPlaying) << "loading never waits for the list";
        auto expected = c.lines;
        expected.push_back("Loading offline data");
        expected.push_back("Request timed out");
        EXPECT_TRUE(InOrder(expected));
        EXPECT_TRUE(ResourceLoader::country.empty());
        EXPECT_TRUE(ResourceLoader::sk_country.empty());
        if (!c.text || c.text->find('{') == std::string::npos)
            EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty());
        else
            EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u) << "the list is not a language list";
    }
}

TEST_F(ResourceLoaderTest, CheckResourceKeepsTheDefaultPacksObjectAndUsesItAgain) {
    Prefs::SetString("lang", "xyz");  // no pack: the default pack serves
    LoadLoadingScene();
    UntilDone();
    LocalDataManager* manager = Manager();
    ASSERT_TRUE(manager && manager->dataPack);
    ASSERT_EQ(manager->dataPack.get(), manager->defPack.get());
    platform::Ref<DataPack> defPack = manager->defPack;
    platform::Ref<VOPack> oldTitle = defPack->tPackObj;
    ASSERT_TRUE(oldTitle);

    // On to the AR scene, as the splash would; then a change of language from there.
    Loader()->GoToNextScene();
    engine.Frame();
    ASSERT_EQ(ActiveScene(), "dino_ARVR_EasyAR");
    Prefs::SetString("lang", "abc");
    log->Clear();
    auto check = Loader()->StartRoutine(Loader()->CheckResource("abc"));
    EXPECT_FALSE(manager->dataPack) << "disposed and cleared at once";
    FramesUntil([&] { return !check.IsRunning(); });

    EXPECT_TRUE(InOrder({"Checking downloaded data", "disposing previous lang object", "unpacking data", "Time out",
                         "Loading offline data", "currentLang: abc", "Change to defPack, File not exist: DataPack_abc"}));
    ASSERT_TRUE(defPack) << "the default pack's object is kept";
    EXPECT_EQ(manager->dataPack.get(), defPack.get());
    EXPECT_FALSE(oldTitle) << "its voice-over instances were disposed";
    EXPECT_TRUE(defPack->tPackAvailable) << "and made anew";

    // Loading is complete again: with the splash gone, the AR scene is loaded once more.
    UntilDone();
    engine.Frame();
    EXPECT_TRUE(log->Contains("ResourceLoader: the splash object is gone; going on to the AR scene"));
    EXPECT_EQ(ActiveScene(), "dino_ARVR_EasyAR");
}

TEST_F(ResourceLoaderTest, CheckResourceDisposesALoadedPackWithItsObject) {
    Prefs::SetString("lang", "jpn");
    LoadLoadingScene();
    UntilDone();
    LocalDataManager* manager = Manager();
    ASSERT_TRUE(manager && manager->dataPack);
    platform::Ref<DataPack> jpn = manager->dataPack;
    platform::Ref<VOPack> jpnTitle = jpn->tPackObj;
    ASSERT_NE(jpn.get(), manager->defPack.get());

    Prefs::SetString("lang", "eng");
    auto check = Loader()->StartRoutine(Loader()->CheckResource("eng"));
    FramesUntil([&] { return !check.IsRunning(); });
    EXPECT_FALSE(jpn);
    EXPECT_FALSE(jpnTitle);
    ASSERT_TRUE(manager->dataPack);
    EXPECT_EQ(manager->dataPack->gameObject().name(), "DataPack_eng");
    EXPECT_TRUE(manager->defPack);
}

TEST(ResourceLoaderFormat, ThePercentageIsClampedWithOneDecimal) {
    EXPECT_EQ(ResourceLoader::FormatPercent(0), "0.0%");
    EXPECT_EQ(ResourceLoader::FormatPercent(49.96f), "50.0%");
    EXPECT_EQ(ResourceLoader::FormatPercent(100.3f), "100.0%");
    EXPECT_EQ(ResourceLoader::FormatPercent(-2), "0.0%");
}

}  // namespace
}  // namespace pack_test
