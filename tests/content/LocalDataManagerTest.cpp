/*
 * Runs the routines of LocalDataManager frame by frame: loading the pack of the language stored in
 * Prefs, falling back to the default English pack, and reading and caching the older language
 * files. SetUpManager comes first in the fixture's tests, as it supplies the key pattern, the
 * default pack and the paths; the routines are then started and frames run until they end. Results
 * are read from the manager, from Prefs, from the log and from static members such as langData and
 * englishDefault. Static members outlive a manager, so a test that sets up more than once resets
 * them itself.
 */
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "PackTest.h"
#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/prefs/Prefs.h"

namespace pack_test {
namespace {

namespace fs = std::filesystem;
using platform::Prefs;
using platform::testing::ReadText;
using platform::testing::WriteText;

// Reduces the map to its language codes, so that a test can state exactly which languages have a
// table without comparing the tables.
std::set<std::string> Keys(const std::map<std::string, LocalDataManager::LanguagesData>& m) {
    std::set<std::string> keys;
    for (const auto& [k, v] : m) keys.insert(k);
    return keys;
}

// By the time a test body runs, the PackTest constructor has cleared preferences, data folder,
// catalogue and class state, so a test needs to set only what differs from that.
class LocalDataManagerTest : public PackTest {
protected:
    // A manager with the default English pack, and a loader (not started) that gives the pattern.
    void SetUpManager(const std::string& pattern = "DataPack_*") {
        platform::SceneObject* loaderObject = platform::SceneObject::Create("Loader");
        // Switched off before the component is added, so the loader has no active moment in which
        // it could start.
        loaderObject->SetActive(false);
        loader = loaderObject->AddComponent<ResourceLoader>();
        loader->AssetName = pattern;
        // Assigned by hand, because a loader that is not started cannot be relied on to register
        // itself.
        ResourceLoader::instance = loader;
        def = MakePack("Packs/DataPack_eng");
        ASSERT_TRUE(def);
        // Another name than the catalogue's DataPack_eng, so the "Initializing DataPack" lines
        // tell the two English packs apart.
        def->gameObject().SetName("DefaultPack");
        manager = platform::SceneObject::Create("LocalData")->AddComponent<LocalDataManager>();
        manager->defPack = def;
        engine.Frame();  // Start: the paths
    }
    // Runs LoadLocalDataPack to its end; returns the frames it took.
    int Load() {
        // The language comes from the "lang" preference, so a test sets it before calling Load;
        // with no preference English is loaded.
        auto handle = manager->StartRoutine(manager->LoadLocalDataPack());
        return FramesUntil([&] { return !handle.IsRunning(); });
    }
    // What the language selection and the loading controller do before another language loads.
    void LeaveLanguage() {
        // The flag is tested because a language that fell back to the default pack after a failed
        // load has no handle to release.
        if (manager->isHandleAvailable) platform::AssetCatalogue::Release(manager->addressableHandle);
        manager->isHandleAvailable = false;
        // Dispose is told whether this is the default pack, which later loads still fall back on
        // and build English from.
        if (DataPack* pack = manager->dataPack.get()) pack->Dispose(pack == def);
        manager->dataPack = nullptr;
        engine.Frame();
    }

    // Plain pointers to objects this fixture does not delete; null until SetUpManager runs, and
    // replaced when it runs again.
    ResourceLoader* loader = nullptr;
    DataPack* def = nullptr;
    LocalDataManager* manager = nullptr;
};

// --- the pack of the current language ---

TEST_F(LocalDataManagerTest, WithoutALanguageTheEnglishPackIsLoadedFromTheCatalogue) {
    SetUpManager();
    ASSERT_FALSE(Prefs::HasKey("lang"));
    // Started here rather than through Load, because the state after the first frame has to be
    // looked at.
    auto handle = manager->StartRoutine(manager->LoadLocalDataPack());
    engine.Frame();
    EXPECT_FALSE(manager->dataPack) << "no pack while one is being loaded";
    FramesUntil([&] { return !handle.IsRunning(); });

    // The default pack is initialised before the catalogue is asked, so English texts are there
    // however the load ends. Other lines may stand between these.
    EXPECT_TRUE(InOrder({"LoadLocalDataPack", "currentLang: eng", "packName: DataPack_eng",
                         "Initializing DataPack: DefaultPack", "fullPath: DataPack_eng", "LoadAddressable completed!",
                         "Initializing DataPack: DataPack_eng"}));
    ASSERT_TRUE(manager->dataPack);
    // The catalogue's English pack is a separate object from the default pack, although both hold
    // English.
    EXPECT_NE(manager->dataPack.get(), def);
    EXPECT_EQ(manager->dataPack->gameObject().name(), "DataPack_eng");
    EXPECT_TRUE(manager->isHandleAvailable);
    ASSERT_TRUE(manager->addressableHandle);
    EXPECT_EQ(manager->addressableHandle->result(), &manager->dataPack->gameObject());
    EXPECT_EQ(Keys(LocalDataManager::langData), std::set<std::string>{"eng"});
    EXPECT_EQ(LocalDataManager::defaultLangData.at("eng").getText("ui", "Lib"), "Library");
    EXPECT_EQ(Prefs::GetString("pwait"), "Please wait ...");
    EXPECT_TRUE(manager->dataPack->tPackAvailable);

    // Both the loaded pack and the default pack are kept across scene loads.
    engine.scenes().LoadScene("dino_ARVR_EasyAR", 0);
    engine.Frame();
    EXPECT_TRUE(manager->dataPack);
    EXPECT_TRUE(manager->defPack);
    EXPECT_TRUE(LocalDataManager::instance);
}

TEST_F(LocalDataManagerTest, TheJapanesePackGivesTheJapaneseTexts) {
    SetUpManager();
    Prefs::SetString("lang", "jpn");
    // The two lists belong together by index: entry 0 pairs eng with english, entry 1 jpn with
    // japanese, which gives the sk2country map checked at the end.
    ResourceLoader::country = {"english", "japanese"};
    ResourceLoader::sk_country = {"eng", "jpn"};
    Load();
    EXPECT_TRUE(InOrder({"currentLang: jpn", "packName: DataPack_jpn", "fullPath: DataPack_jpn",
                         "LoadAddressable completed!", "Initializing DataPack: DataPack_jpn"}));
    ASSERT_TRUE(manager->dataPack);
    EXPECT_EQ(manager->dataPack->gameObject().name(), "DataPack_jpn");
    EXPECT_EQ(Keys(LocalDataManager::langData), (std::set<std::string>{"eng", "jpn"}));
    const auto& jpn = LocalDataManager::langData.at("jpn");
    EXPECT_EQ(jpn.lang(), "jpn");
    EXPECT_EQ(jpn.getText("dimorphodon", "name"), "ディモルフォドン");
    EXPECT_EQ(Prefs::GetString("pwait"), "お待ちください ...");
    EXPECT_EQ(LocalDataManager::langData.at("eng").getText("ui", "p_wait"), "Please wait ...")
        << "English is always built from the default pack";
    EXPECT_EQ(LocalDataManager::sk2country, (std::map<std::string, std::string>{{"eng", "english"}, {"jpn", "japanese"}}));
}

TEST_F(LocalDataManagerTest, APackTheCatalogueCannotDeliverFallsBackToTheDefaultPack) {
    // An unknown key, and a known key whose template is missing.
    for (const std::string lang : {"xyz", "bad"}) {
        SCOPED_TRACE(lang);
        // The fixture constructor resets class state once per test, not once per round. Without
        // this the second round would start with the instance and the tables of the first.
        LocalDataManager::ResetClassState();
        SetUpManager();
        Prefs::SetString("lang", lang);
        // A wrong value put there on purpose: finding the English sentence afterwards proves that
        // the fallback writes "pwait" itself.
        Prefs::SetString("pwait", "stale");
        // Set-up lines have to go, or they could satisfy or break the log checks below.
        log->Clear();
        Load();
        const std::string key = "DataPack_" + lang;
        ASSERT_TRUE(InOrder({"fullPath: " + key, "Change to defPack, File not exist: " + key}));
        EXPECT_FALSE(log->Texts(platform::LogLevel::Error).empty()) << "the catalogue's failure is logged";
        EXPECT_FALSE(log->Contains("LoadAddressable completed!"));
        EXPECT_EQ(manager->dataPack.get(), def);
        EXPECT_FALSE(manager->isHandleAvailable);
        // A failed load leaves no table under the requested code. That differs from an object that
        // loads but carries no DataPack, where the code does get a table.
        EXPECT_EQ(Keys(LocalDataManager::langData), std::set<std::string>{"eng"});
        EXPECT_EQ(Prefs::GetString("pwait"), "Please wait ...");
    }
}

TEST_F(LocalDataManagerTest, ALoadedObjectWithoutADataPackUsesTheDefaultPack) {
    SetUpManager();
    // For this key the load itself succeeds and only the component is absent, so the handle stays
    // valid and a table named "nod" is built from the default pack's texts.
    Prefs::SetString("lang", "nod");
    Load();
    EXPECT_TRUE(InOrder({"LoadAddressable completed!", "dataPack is null, changing to defaultPack"}));
    EXPECT_EQ(manager->dataPack.get(), def);
    EXPECT_TRUE(manager->isHandleAvailable) << "the handle of the loaded object is kept";
    ASSERT_TRUE(LocalDataManager::langData.count("nod"));
    EXPECT_EQ(LocalDataManager::langData.at("nod").getText("ui", "p_wait"), "Please wait ...");
    EXPECT_EQ(LocalDataManager::langData.at("nod").getText("trex", "name"), "T. rex");
}

TEST_F(LocalDataManagerTest, APackWithoutOneOfItsTextsTakesThatTextFromTheDefaultPack) {
    struct Case {
        std::string lang, pwait, dinoName;
    };
    // Each row lacks one text, and only that one is replaced: ind keeps its own waiting text and
    // gets the English dinosaur name, spa the other way round.
    for (const Case& c : {Case{"ind", "Mohon tunggu ...", "Dimorphodon"},   // no desc
                          Case{"spa", "Please wait ...", "Dimorfodonte"}}) {  // no ui
        SCOPED_TRACE(c.lang);
        LocalDataManager::ResetClassState();
        SetUpManager();
        Prefs::SetString("lang", c.lang);
        Load();
        ASSERT_TRUE(LocalDataManager::langData.count(c.lang));
        const auto& texts = LocalDataManager::langData.at(c.lang);
        EXPECT_EQ(texts.getText("ui", "p_wait"), c.pwait);
        EXPECT_EQ(texts.getText("dimorphodon", "name"), c.dinoName);
        // The stored preference follows the finished table, so spa ends up with the English
        // sentence.
        EXPECT_EQ(Prefs::GetString("pwait"), c.pwait);
    }
}

TEST_F(LocalDataManagerTest, APatternWithoutAStarLoadsTheSameKeyForEveryLanguage) {
    // With a star the language takes its place: "DataPack_*" and jpn give DataPack_jpn. Without
    // one the pattern is the key as it stands, so both rounds ask for "Packs" and receive the same
    // pack, whatever the language.
    SetUpManager("Packs");
    for (const std::string lang : {"eng", "ind"}) {
        Prefs::SetString("lang", lang);
        log->Clear();
        Load();
        EXPECT_TRUE(InOrder({"packName: Packs", "fullPath: Packs", "LoadAddressable completed!"}));
        ASSERT_TRUE(manager->dataPack);
        EXPECT_EQ(manager->dataPack->gameObject().name(), "DataPack_jpn");
        // Gives up the pack and its handle, so that the next round loads afresh.
        LeaveLanguage();
    }
}

TEST_F(LocalDataManagerTest, ALanguageLoadedEarlierIsNotRebuiltButEnglishIs) {
    SetUpManager();
    Prefs::SetString("lang", "jpn");
    Load();
    // No pack text has an item of this name, so finding it later shows that a table was kept, and
    // "no item" shows that it was built anew.
    const std::string marker = R"({"data": [{"item_name": "marker", "items": [{"key": "k", "value": "v"}]}]})";
    // LoadJson adds to a table, so the marker joins the texts already there.
    LocalDataManager::langData.at("jpn").LoadJson("jpn", marker);
    LocalDataManager::langData.at("eng").LoadJson("eng", marker);
    LeaveLanguage();

    Prefs::SetString("lang", "eng");
    Load();
    LeaveLanguage();
    Prefs::SetString("lang", "jpn");
    Load();
    // jpn already had an entry when it was loaded again, so the marker survived; English is built
    // from the default pack on each load and has lost it.
    EXPECT_EQ(LocalDataManager::langData.at("jpn").getText("marker", "k"), "v");
    EXPECT_EQ(LocalDataManager::langData.at("eng").getText("marker", "k"), "no item");
}

TEST_F(LocalDataManagerTest, ASlowCatalogueLoadIsWaitedFor) {
    SetUpManager();
    // Far above the 2 frames the fixture sets, so a routine that did not wait would end clearly
    // too early. The fixture puts the value back. The check is a lower bound, leaving room for
    // frames the routine needs itself.
    platform::AssetCatalogue::loadFrames = 40;
    const int frames = Load();
    EXPECT_GE(frames, 40);
    ASSERT_TRUE(manager->dataPack);
    EXPECT_NE(manager->dataPack.get(), def);
}

TEST_F(LocalDataManagerTest, TheFirstManagerIsTheInstanceAndSurvivesSceneLoads) {
    SetUpManager();
    auto* second = platform::SceneObject::Create("Second")->AddComponent<LocalDataManager>();
    // Creating another manager does not take over the role of the first.
    EXPECT_EQ(LocalDataManager::instance.get(), manager);
    // englishDefault holds a value as soon as a manager exists, but its lists stay empty until a
    // cached English file has been read.
    ASSERT_TRUE(LocalDataManager::englishDefault.has_value());
    EXPECT_TRUE(LocalDataManager::englishDefault->dinoName.empty());
    // A Ref can be tested after the scene change; the plain pointer would not show whether the
    // object still exists.
    platform::Ref<LocalDataManager> keep(second);
    engine.scenes().LoadScene("dino_ARVR_EasyAR", 0);
    engine.Frame();
    EXPECT_TRUE(LocalDataManager::instance);
    EXPECT_TRUE(keep);
}

// --- path rules and the older file format ---

TEST_F(LocalDataManagerTest, PathsOfTheBuiltinAndCachedFiles) {
    SetUpManager();
    const fs::path streaming = platform::Folders::StreamingAssetsPath();
    EXPECT_EQ(manager->sourcePath, streaming.string());
    EXPECT_EQ(manager->targetPath, (Data() / "dinlangs/").string());
    // Built-in files are divided between icon_lang and language, while cached ones share dinlangs
    // and differ only in their extension.
    EXPECT_EQ(manager->GetFlagSource("eng"), (streaming / "icon_lang" / "eng.png").string());
    EXPECT_EQ(manager->GetLanguageSource("eng"), (streaming / "language" / "eng.json").string());
    EXPECT_EQ(manager->GetFlagTarget("jpn"), (Data() / "dinlangs" / "jpn.png").string());
    EXPECT_EQ(manager->GetLanguageTarget("jpn"), (Data() / "dinlangs" / "jpn.json").string());
}

TEST_F(LocalDataManagerTest, IsAvailableByCategory) {
    SetUpManager();
    struct Case {
        std::string id;
        int category;
        bool expected;
    };
    // A category below the range answers false, whereas 2 and 7 below throw. An empty id, or one
    // that is a path such as "../eng", also answers false instead of throwing.
    for (const Case& c : {Case{"eng", 0, true}, Case{"jpn", 0, false}, Case{"eng", 1, true}, Case{"jpn", 1, false},
                          Case{"eng", -1, false}, Case{"../eng", 1, false}, Case{"", 0, false}})
        EXPECT_EQ(manager->IsAvailable(c.id, c.category), c.expected) << c.id << " " << c.category;
    for (int category : {2, 7}) {
        // Written out instead of using EXPECT_THROW because the message is compared as well.
        try {
            manager->IsAvailable("eng", category);
            ADD_FAILURE() << "category " << category << " must fail";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Index out of range");
        }
    }
}

TEST_F(LocalDataManagerTest, PathCorrectionPutsTheFileSchemeInFront) {
    EXPECT_EQ(LocalDataManager::PathCorrection("/data/eng.json"), "file:////data/eng.json");
    EXPECT_EQ(LocalDataManager::PathCorrection("jar:file:///app.apk!/assets/x"), "file:///jar:file:///app.apk!/assets/x")
        << "archive addresses exist only in Android builds";
}

TEST(IsUpdated, ComparesTheFirstTenDigitsOfTheStamps) {
    platform::ScopedLogCapture log;
    struct Case {
        const char* stored;  // nullptr: none stored
        const char* fresh;
        bool expected;
        const char* line;  // nullptr: no line
    };
    // Both stamps are cut to ten digits, and only a strictly greater fresh stamp counts. In the
    // first row 201901080833 becomes 2019010808, which is above 2018110614, so True. In the
    // second, 201901080800 is cut to the very value of the fresh stamp, so False. The logged line
    // shows the fresh stamp first. With nothing stored, or an empty stamp, the answer is true
    // without a comparison or a line.
    const Case cases[] = {
        {"2018110614", "201901080833", true, "2019010808 2018110614 True"},
        {"201901080800", "2019010808", false, "2019010808 2019010808 False"},
        {"2019010809", "201901080833", false, "2019010808 2019010809 False"},
        {nullptr, "201901080833", true, nullptr},
        {"", "201901080833", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<none>");
        // The row without a stored stamp needs the key to be absent, not left over from the row
        // before.
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetString("update_english", c.stored);
        log->Clear();
        LanguageData data;
        data.update = c.fresh;
        EXPECT_EQ(LocalDataManager::IsUpdated("english", data), c.expected);
        if (c.line) EXPECT_EQ(log->Texts(), std::vector<std::string>{c.line});
        else EXPECT_TRUE(log->Texts().empty());
    }
    // A stored stamp shorter than ten characters, one with letters among the first ten, and the
    // ten digits 9999999999 all end in the same exception; none of them is treated as an absent
    // stamp.
    for (const char* bad : {"20181106", "20181106xx99", "9999999999"}) {
        Prefs::SetString("update_english", bad);
        LanguageData data;
        data.update = "201901080833";
        EXPECT_THROW(LocalDataManager::IsUpdated("english", data), std::invalid_argument) << bad;
    }
    // This test uses no fixture that clears the preferences, so it removes its own.
    Prefs::DeleteAll();
}

TEST_F(LocalDataManagerTest, TheEnglishDefaultComesFromTheCachedEnglishFile) {
    SetUpManager();
    const std::string missingLine = Data().string() + "/dinlangs/eng.json;    ";
    auto run = [&] {
        auto h = manager->StartRoutine(manager->GetEnglishDefault());
        FramesUntil([&] { return !h.IsRunning(); });
    };
    // The data folder starts empty, so this run finds no cached file: it logs one error and leaves
    // englishDefault as it was.
    run();
    ASSERT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test for a prefix:
    // path, semicolon and four spaces are fixed, the reason after them is left open.
    EXPECT_EQ(log->Texts(platform::LogLevel::Error)[0].rfind(missingLine, 0), 0u) << log->Texts(platform::LogLevel::Error)[0];
    EXPECT_TRUE(LocalDataManager::englishDefault->dinoName.empty());

    WriteText(Data() / "dinlangs" / "eng.json", ReadText(Content() / "StreamingAssets/language/eng.json"));
    run();
    EXPECT_EQ(LocalDataManager::englishDefault->dinoName, std::vector<std::string>{"Dimorphodon"});
    EXPECT_EQ(LocalDataManager::englishDefault->ui, std::vector<std::string>{"Library"});
    EXPECT_EQ(LocalDataManager::englishDefault->update, "") << "the English default keeps no stamp";

    // A file that is not a language data file changes nothing.
    WriteText(Data() / "dinlangs" / "eng.json", "[1, 2]");
    run();
    EXPECT_EQ(LocalDataManager::englishDefault->dinoName, std::vector<std::string>{"Dimorphodon"});
}

TEST_F(LocalDataManagerTest, LoadLanguageDataReadsTheBuiltinFile) {
    SetUpManager();
    // run empties this before each call and the callback fills it, so an empty value afterwards
    // means the callback was not called. The callback holds a reference to it, so each routine is
    // run to its end before the test goes on.
    std::optional<LanguageData> got;
    auto run = [&](const std::string& id) {
        got.reset();
        auto h = manager->StartRoutine(
            manager->LoadLanguageData(id, [&got](const LanguageData& d) { got = d; }));
        FramesUntil([&] { return !h.IsRunning(); });
    };
    run("eng");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->update, "2019010808");
    EXPECT_EQ(got->funFact, std::vector<std::string>{"It flew."});
    ASSERT_FALSE(log->Texts(platform::LogLevel::Warning).empty());
    EXPECT_EQ(log->Texts(platform::LogLevel::Warning).back().rfind("load data {", 0), 0u);

    log->Clear();
    // Without a file for the language there is one error and no callback, and the error names the
    // cached path under dinlangs, not the built-in one.
    run("jpn");
    EXPECT_FALSE(got);
    ASSERT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
    EXPECT_EQ(log->Texts(platform::LogLevel::Error)[0].rfind(Data().string() + "/dinlangs/jpn.json;    ", 0), 0u);

    log->Clear();
    // An id that is a path ends like an unknown language, with a single error and no data.
    run("../../etc/passwd");
    EXPECT_FALSE(got);
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
}

TEST_F(LocalDataManagerTest, TheLocalLanguageListIsCachedOnceAndNamesTheLanguagesToRead) {
    SetUpManager();
    manager->InitLocalData();
    // InitLocalData returns while the work goes on in languageListCoroutine, so nothing below may
    // be checked before that has ended.
    FramesUntil([&] { return !manager->languageListCoroutine.IsRunning(); });
    const fs::path cache = Data() / "langlist.json";
    const std::string builtin = ReadText(Content() / "StreamingAssets/langlist.json");
    // The cache and languageList both hold the unchanged text of the built-in list; langlistObj
    // and sk2country hold what was read out of it.
    EXPECT_EQ(ReadText(cache), builtin);
    EXPECT_EQ(LocalDataManager::languageList, builtin);
    EXPECT_EQ(manager->langlistObj.sk_country, (std::vector<std::string>{"eng", "jpn"}));
    EXPECT_EQ(LocalDataManager::sk2country.at("jpn"), "japanese");
    ASSERT_EQ(Keys(LocalDataManager::langData), (std::set<std::string>{"eng", "jpn"}));
    EXPECT_EQ(LocalDataManager::langData.at("jpn").getText("ui", "p_wait"), "お待ちください ...");
    EXPECT_EQ(LocalDataManager::langData.at("jpn").getText("trex", "name"), "T. rex") << "English stands in for its desc";

    // An existing cache copy is left as it is.
    WriteText(cache, "{\"kept\": true}");
    manager->InitLocalData();
    FramesUntil([&] { return !manager->languageListCoroutine.IsRunning(); });
    EXPECT_EQ(ReadText(cache), "{\"kept\": true}");
}

TEST_F(LocalDataManagerTest, StartCopyWaitsForTheListThenLoadsTheEnglishDefault) {
    SetUpManager();
    auto startCopy = [&] {
        manager->InitLocalData();
        auto h = manager->StartRoutine(manager->StartCopy(std::nullopt));
        FramesUntil([&] { return !h.IsRunning(); });
        EXPECT_FALSE(manager->languageListCoroutine.IsRunning()) << "StartCopy ends after the list routine";
    };
    // Shows that set-up has not made the folder, since the check after startCopy would otherwise
    // prove nothing.
    ASSERT_FALSE(fs::exists(Data() / "dinlangs"));
    startCopy();
    EXPECT_TRUE(fs::is_directory(Data() / "dinlangs")) << "the target folder is made";
    EXPECT_EQ(LocalDataManager::languageList, ReadText(Content() / "StreamingAssets/langlist.json"));
    ASSERT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u) << "no cached English file yet";
    EXPECT_EQ(log->Texts(platform::LogLevel::Error)[0].rfind(Data().string() + "/dinlangs/eng.json;    ", 0), 0u);

    // The first round made the folder but left no eng.json in it, hence its one error. With the
    // file in place the second round fills the English default.
    WriteText(Data() / "dinlangs" / "eng.json", ReadText(Content() / "StreamingAssets/language/eng.json"));
    startCopy();
    EXPECT_EQ(LocalDataManager::englishDefault->dinoName, std::vector<std::string>{"Dimorphodon"});
}

TEST_F(LocalDataManagerTest, FilesAreWrittenOnlyInsideTheDataFolderAndOnlyWhenReadCompletely) {
    SetUpManager();
    EXPECT_TRUE(manager->SaveFile("dinlangs/note.json", "{}"));
    EXPECT_EQ(ReadText(Data() / "dinlangs" / "note.json"), "{}");
    // "../outside.json" would land beside the data folder, an absolute path would not depend on it
    // at all, and an empty one names no file. SaveFile refuses each through its result, without an
    // exception.
    for (const char* bad : {"../outside.json", "/tmp/abs.json", ""}) EXPECT_FALSE(manager->SaveFile(bad, "x")) << bad;
    EXPECT_FALSE(fs::exists(Data().parent_path() / "outside.json"));

    const fs::path target = Data() / "copy.json";
    // Existing content makes an early write visible: a copy that opened the target before the
    // source had been read would leave it empty.
    WriteText(target, "old");
    auto copy = [&](const std::string& source) {
        auto h = manager->StartRoutine(manager->CopyData(source, target.string()));
        FramesUntil([&] { return !h.IsRunning(); });
    };
    copy((Content() / "StreamingAssets/missing.json").string());
    EXPECT_EQ(ReadText(target), "old") << "a failed read writes nothing";
    copy((Content() / "StreamingAssets/langlist.json").string());
    EXPECT_EQ(ReadText(target), ReadText(Content() / "StreamingAssets/langlist.json"));
}

}  // namespace
}  // namespace pack_test
