/*
 * Drives mainLangLib in a small scene and checks the language it picks, the dinosaur entries it
 * fills and the voice-over sets it publishes. Input arrives through the stored preferences "lang",
 * "c_dino" and "vo_mode", the static langData table and a LocalDataManager holding a DataPack.
 * Results are read from mainLangLib's statics, the component's fields and the log. The statics
 * outlive a test, so the fixture resets them each time. Where start behaviour matters, the viewer
 * is activated first and the engine then runs a frame.
 */
#include <gtest/gtest.h>

#include "content/ContentTypes.h"
#include "content/DataPack.h"
#include "content/LocalDataManager.h"
#include "content/VOPack.h"
#include "localisation/LocalisationTypes.h"
#include "localisation/mainLangLib.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "support/SceneFixture.h"

namespace {
using platform::Prefs;
using platform::SceneObject;
using TesselKit::Tesselang::LanguagesData;

// Stands in for the viewer's dinosaur entries: records that it was asked to fill itself.
class bDinoProbe : public platform::Component {
public:
    // The probe shares no C++ type with the real bDino, so the registry has to publish SetData by
    // name for the viewer to reach it.
    static void Describe(platform::TypeInfo<bDinoProbe>& t) { t.Method("SetData", &bDinoProbe::SetData); }
    void SetData() { ++calls; }
    // A counter rather than a flag, so that a second fill shows up as 2.
    int calls = 0;
};

}  // namespace

// The comma expression registers the probe during static initialisation and yields true, so the
// name "bDino" is bound before a test body runs.
[[maybe_unused]] const bool kBDinoProbeRegistered = (::platform::TypeRegistry::Instance().Register<bDinoProbe>("bDino"), true);

namespace {

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("localisation").ContentDir(KESTREL_SOURCE_CONTENT_DIR));

// Holds one item with one key, so a name lookup shows at once whether this text or an empty one is
// in use.
const char* kJapaneseDesc = R"({"update":"1","data":[{"item_name":"triceratops","items":[{"key":"name","value":"トリケラトプス"}]}]})";

class mainLangLibTest : public kestrel_test::SceneFixture {
protected:
    mainLangLibTest() : SceneFixture(1.f / 60.f) {
        // The packs' templates; the dinosaur entries are the probe above, not the real bDino.
        kestrel::RegisterContentTypes(platform::TypeRegistry::Instance());
        kestrel::RegisterLocalisationTypes(platform::TypeRegistry::Instance());
        // With "vo_mode" deleted here, the voice-over test can tell that GetVOSet wrote it.
        Prefs::DeleteAll();
        LocalDataManager::ResetClassState();
        mainLangLib::currTitleSet = nullptr;
        mainLangLib::currDescSet = nullptr;
    }
    ~mainLangLibTest() override { LocalDataManager::ResetClassState(); }
    // The object is switched off before the component is added, so a test can finish its set-up
    // before the viewer starts. The text begins as "stale" to tell a cleared field from an
    // untouched one. The Desc object is separate and stays when the viewer is destroyed.
    mainLangLib* MakeViewer() {
        auto* obj = SceneObject::Create("Lang");
        obj->SetActive(false);
        auto* lib = obj->AddComponent<mainLangLib>();
        auto* desc = SceneObject::Create("Desc")->AddComponent<platform::Text>();
        desc->text = "stale";
        lib->dino_desc = desc;
        return lib;
    }
};

// Only "jpn" and "eng" have texts, so "fra" and the empty string both fall back to "eng". The
// logged flag is True in exactly those fallback rounds.
TEST_F(mainLangLibTest, TheLanguageIsTheStoredOneWhenItsTextsAreLoadedElseEnglish) {
    struct Case {
        const char* stored;
        const char* used;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"jpn", "jpn", "mainLangLib currentLang: jpn, compare string are same False"},
        {"fra", "eng", "mainLangLib currentLang: eng, compare string are same True"},
        {"", "eng", "mainLangLib currentLang: eng, compare string are same True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The second and third cases expect the same line, so an uncleared log would let the third
        // pass on the second's output.
        log->Clear();
        LocalDataManager::langData.clear();
        LocalDataManager::langData.emplace("jpn", LanguagesData(LanguagesData::FromText{}, std::string(kJapaneseDesc), "jpn"));
        LocalDataManager::langData.emplace("eng", LanguagesData(LanguagesData::FromText{}, std::string(R"({"update":"1","data":[]})"), "eng"));
        Prefs::SetString("lang", c.stored);
        Prefs::SetString("c_dino", "triceratops");
        mainLangLib* lib = MakeViewer();
        lib->gameObject().SetActive(true);
        engine.Frame();
        EXPECT_EQ(mainLangLib::lang.lang(), c.used);
        EXPECT_TRUE(log->Contains(c.line));
        EXPECT_TRUE(log->Contains("displaying dino : triceratops"));
        // Empty for Japanese too, because its triceratops has a name and nothing else.
        EXPECT_EQ(lib->dino_desc->text, "");
        platform::Destroy(&lib->gameObject());
        engine.Frame();
    }
    EXPECT_EQ(mainLangLib::lang.getText("triceratops", "name"), "no item") << "English, which lacks it";
    // The last round left the Japanese text loaded, so changing the preference is enough to
    // switch.
    Prefs::SetString("lang", "jpn");
    mainLangLib* again = MakeViewer();
    again->gameObject().SetActive(true);
    engine.Frame();
    EXPECT_EQ(mainLangLib::lang.getText("triceratops", "name"), "トリケラトプス");
}

// Covers an active entry, one switched off itself and one that is inactive only through its
// parent.
TEST_F(mainLangLibTest, EveryEntryOfTheSceneFillsItselfOnceAndThePhysicsStepIsFine) {
    auto* a = SceneObject::Create("triceratops")->AddComponent<bDinoProbe>();
    auto* hidden = SceneObject::Create("stegosaurus");
    auto* b = hidden->AddComponent<bDinoProbe>();
    hidden->SetActive(false);
    auto* child = SceneObject::Create("velociraptor");
    child->transform().SetParent(&hidden->transform(), false);
    auto* c = child->AddComponent<bDinoProbe>();
    mainLangLib* lib = MakeViewer();
    lib->gameObject().SetActive(true);
    // Two frames are run so that a viewer filling the entries on each frame would leave counts of
    // 2.
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1) << "inactive entries fill themselves too";
    EXPECT_EQ(c->calls, 1);
    // At 0.002 s, about eight physics steps fit into the fixture's frame of 1/60 s.
    EXPECT_FLOAT_EQ(platform::Time::fixedDeltaTime(), 0.002f);
}

TEST_F(mainLangLibTest, VoiceOverSetsComeFromTheCurrentPack) {
    mainLangLib* lib = MakeViewer();
    // No manager, no pack: no sets, and "vo_mode" written.
    lib->GetVOSet();
    EXPECT_FALSE(mainLangLib::currTitleSet);
    EXPECT_FALSE(mainLangLib::currDescSet);
    // The default of -1 cannot be mistaken for a stored 1, so this proves the preference was
    // written.
    EXPECT_EQ(Prefs::GetInt("vo_mode", -1), 1);
    EXPECT_TRUE(log->Contains("DataPack is null:  "));

    auto* manager = SceneObject::Create("LocalData")->AddComponent<LocalDataManager>();
    auto* pack = SceneObject::Create("Pack")->AddComponent<DataPack>();
    auto* title = SceneObject::Create("Title")->AddComponent<VOPack>();
    auto* desc = SceneObject::Create("Desc")->AddComponent<VOPack>();
    manager->dataPack = pack;
    pack->tPackObj = title;
    pack->dPackObj = desc;
    struct Case {
        bool t, d;
    };
    // Both pack objects stay assigned throughout; the two flags alone decide. The order matters:
    // the description set by the first case must return to null in the second.
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        pack->tPackAvailable = c.t;
        pack->dPackAvailable = c.d;
        // 2 differs from the 1 written earlier, which shows that the stored mode is read and not
        // overwritten.
        Prefs::SetInt("vo_mode", 2);
        lib->GetVOSet();
        EXPECT_EQ(lib->vo_mode, 2);
        EXPECT_EQ(mainLangLib::currTitleSet.get(), c.t ? title : nullptr);
        EXPECT_EQ(mainLangLib::currDescSet.get(), c.d ? desc : nullptr);
    }
}

TEST_F(mainLangLibTest, ABundleCheckWithABadOrMissingLanguageChangesNothing) {
    mainLangLib* lib = MakeViewer();
    lib->gameObject().SetActive(true);
    engine.Frame();  // its start
    auto* desc = SceneObject::Create("Desc")->AddComponent<VOPack>();
    // Set after the start frame, so the viewer's start work cannot replace the value being
    // watched.
    mainLangLib::currDescSet = desc;
    for (const char* lang : {"../../etc", "xyz"}) {
        auto handle = lib->StartRoutine(lib->checkVOSet(lang));
        // The limit of five frames turns a routine that never ends into a failed expectation
        // instead of a hang.
        for (int i = 0; i < 5 && handle.IsRunning(); ++i) engine.Frame();
        EXPECT_FALSE(handle.IsRunning());
    }
    engine.Frame();
    EXPECT_EQ(mainLangLib::currDescSet.get(), desc);
}

TEST_F(mainLangLibTest, WhenTheViewerStartsVoiceOverSetsThatAreGoneAreMadeAgainAndAModeThePackLacksKeepsItsOwn) {
    struct Case {
        const char* name;
        int mode;
        bool destroyTitle, destroyDesc;
        // True as soon as either set is destroyed; one missing set is enough.
        bool remade;
    };
    const Case cases[] = {
        {"all there", 1, false, false, false},
        {"description gone", 1, false, true, true},
        {"title gone, a mode the pack lacks", 0, true, false, true},
        {"both gone", 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        LocalDataManager::ResetClassState();
        LocalDataManager::langData.emplace("jpn", LanguagesData(LanguagesData::FromText{}, std::string(kJapaneseDesc), "jpn"));
        Prefs::SetString("lang", "jpn");
        Prefs::SetInt("vo_mode", c.mode);
        auto* manager = SceneObject::Create("LocalData")->AddComponent<LocalDataManager>();
        auto tmpl = platform::Resources::Load<platform::Template>("Packs/DataPack_jpn");
        ASSERT_TRUE(tmpl);
        DataPack* pack = platform::Instantiate(tmpl)->GetComponent<DataPack>();
        // Must come before the lines below, which use the pack's title and description objects.
        ASSERT_TRUE(pack && pack->Initialize());
        manager->dataPack = pack;
        // References to the original sets are taken before anything is destroyed, so the first
        // case can check that the very same objects stay in use.
        platform::Ref<VOPack> title = pack->tPackObj, desc = pack->dPackObj;
        if (c.destroyTitle) platform::Destroy(&pack->tPackObj->gameObject());
        if (c.destroyDesc) platform::Destroy(&pack->dPackObj->gameObject());
        // Lets the destruction take effect before the viewer starts and looks at the sets.
        engine.Frame();

        mainLangLib* lib = MakeViewer();
        lib->gameObject().SetActive(true);
        engine.Frame();
        ASSERT_TRUE(mainLangLib::currTitleSet);
        ASSERT_TRUE(mainLangLib::currDescSet);
        EXPECT_EQ(mainLangLib::currTitleSet->id, "jpn_title");
        // The same id is expected for modes 0, 1 and 2, since a mode the pack lacks leaves its own
        // description set in place.
        EXPECT_EQ(mainLangLib::currDescSet->id, "jpn_desc_third_grade");
        EXPECT_EQ(mainLangLib::currDescSet->lang, "jpn");
        EXPECT_EQ(log->Contains("checkVOSet: the voice-over sets of jpn are made again"), c.remade);
        if (!c.remade) {
            EXPECT_EQ(mainLangLib::currTitleSet.get(), title.get()) << "sets in use are kept";
            EXPECT_EQ(mainLangLib::currDescSet.get(), desc.get());
        }
        // Comparing with the condition also checks that the message is absent for mode 1, the one
        // mode here that the pack offers.
        EXPECT_EQ(log->Contains("checkVOSet: jpn offers no voice-over set " + std::to_string(c.mode) + ", the pack's own sets stay"),
                  c.mode != 1);
        platform::Destroy(&lib->gameObject());
        platform::Destroy(&manager->gameObject());
        engine.Frame();
    }
}

}  // namespace
