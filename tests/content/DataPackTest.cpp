/*
 * Checks how a DataPack turns the stored vo_mode preference and its audio sets into live VOPack
 * instances. The tests store a mode in Prefs, load a pack through MakePack, call Initialize and
 * compare the ids of tPackObj and dPackObj with those of that mode. Later changes go through
 * SetPackMode, InstancingPack or Dispose. Destroyed objects are watched through Ref handles and
 * asserted gone after engine.Frame, not right after the call. The last tests cover the clip table
 * inside VOPack.
 */
#include <gtest/gtest.h>

#include "PackTest.h"
#include "content/DataPack.h"
#include "content/VOPack.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/prefs/Prefs.h"

namespace pack_test {
namespace {

using platform::Prefs;

// The result must equal the logged text to the character, including the missing comma before
// dPackObj and the trailing blank. The lambda spells the flags True and False, because streaming a
// bool would give 1 or 0.
std::string Line(bool tNull, bool tTmplNull, bool dNull, bool dTmplNull, bool tAvail, bool dAvail) {
    auto b = [](bool v) { return std::string(v ? "True" : "False"); };
    return "tPackObj is null: " + b(tNull) + ", titleVOPack is null: " + b(tTmplNull) + " dPackObj is null: " +
           b(dNull) + ", descVOPack is null: " + b(dTmplNull) + " tPackObj isAvailable: " + b(tAvail) +
           ", dPackObj isAvailable: " + b(dAvail) + " ";
}

std::string Id(const platform::Ref<VOPack>& pack) { return pack ? pack->id : std::string("<none>"); }

using DataPackTest = PackTest;

TEST_F(DataPackTest, InitializeBuildsTheModeMapAndInstancesTheCurrentModesPacks) {
    // The mode has to be stored before Initialize, which reads it to choose the templates: 2 here
    // leads to eng_title_2 and eng_desc_2.
    Prefs::SetInt("vo_mode", 2);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->audioSetMap.empty()) << "built by Initialize, empty before";
    ASSERT_TRUE(pack->Initialize());

    // The map holds an entry for each audio set of the pack, not just for the current mode, which
    // is what lets SetPackMode switch later without another Initialize.
    EXPECT_EQ(pack->GetVOPackCount(), 3);
    EXPECT_EQ(Id(pack->tPackObj), "eng_title_2");
    EXPECT_EQ(Id(pack->dPackObj), "eng_desc_2");
    EXPECT_TRUE(pack->tPackAvailable);
    EXPECT_TRUE(pack->dPackAvailable);
    EXPECT_TRUE(InOrder({"Initializing DataPack: DataPack_eng", Line(false, false, false, false, true, true)}));
    // Instances of their own, not children of the pack.
    EXPECT_EQ(pack->tPackObj->gameObject().parent(), nullptr);
}

TEST_F(DataPackTest, InstancesSurviveSceneLoadsThePackObjectDoesNot) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    platform::Ref<VOPack> title = pack->tPackObj;
    // The load destroys the pack object, so the raw pointer must not be used after it. The Ref can
    // still be tested, as it turns false once its object is gone.
    platform::Ref<DataPack> packRef(pack);
    engine.scenes().LoadScene("dino_ARVR_EasyAR", 0);
    engine.Frame();
    EXPECT_FALSE(packRef) << "the pack object itself belongs to the scene it stands in";
    ASSERT_TRUE(title);
    EXPECT_EQ(title->id, "eng_title_1");
}

TEST_F(DataPackTest, AModeThePackDoesNotOfferKeepsThePacksItNamesItself) {
    // The Japanese pack has a single audio set and it is not for mode 0. The lookup finds nothing,
    // so the templates set on the pack itself are instanced and the ids end in _1.
    Prefs::SetInt("vo_mode", 0);
    DataPack* pack = MakePack("Packs/DataPack_jpn");
    ASSERT_TRUE(pack && pack->Initialize());
    EXPECT_EQ(pack->GetVOPackCount(), 1);
    EXPECT_EQ(Id(pack->tPackObj), "jpn_title_1");
    EXPECT_EQ(Id(pack->dPackObj), "jpn_desc_1");

    // Changing to another mode it lacks changes nothing either.
    platform::Ref<VOPack> before = pack->tPackObj;
    Prefs::SetInt("vo_mode", 2);
    pack->SetPackMode();
    engine.Frame();
    EXPECT_TRUE(before);
    // Comparing pointers rather than ids proves that it is the same instance, since a fresh copy
    // of the same template would carry the same id.
    EXPECT_EQ(pack->tPackObj.get(), before.get());
}

TEST_F(DataPackTest, SetPackModeReplacesTheInstancesWithThoseOfTheNewMode) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    // SetPackMode overwrites tPackObj and dPackObj, so handles to the old instances have to be
    // taken before the call.
    platform::Ref<VOPack> oldTitle = pack->tPackObj, oldDesc = pack->dPackObj;

    Prefs::SetInt("vo_mode", 0);
    pack->SetPackMode();
    EXPECT_EQ(Id(pack->tPackObj), "eng_title_0");
    EXPECT_EQ(Id(pack->dPackObj), "eng_desc_0");
    // The pack's own template field moves along with the mode. The templates are compared by file,
    // against the map entry of the new mode.
    EXPECT_EQ(pack->titleVOPack->file(), pack->audioSetMap.at(AudioSetMode::PreSchool).titleVOPack->file());
    // The new instances are in place as soon as SetPackMode returns, but the old ones are only
    // expected to be gone after a frame has run.
    engine.Frame();
    EXPECT_FALSE(oldTitle) << "the old instances are destroyed";
    EXPECT_FALSE(oldDesc);

    // And back again.
    Prefs::SetInt("vo_mode", 1);
    pack->SetPackMode();
    EXPECT_EQ(Id(pack->tPackObj), "eng_title_1");
    EXPECT_EQ(Id(pack->dPackObj), "eng_desc_1");
}

TEST_F(DataPackTest, InstancingAgainWithoutDisposeKeepsThePacksInUse) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    // A raw pointer is enough here, because it serves only as an identity to compare with and is
    // not dereferenced.
    VOPack* title = pack->tPackObj.get();
    Prefs::SetInt("vo_mode", 0);
    pack->InstancingPack();  // the mode's templates are taken, but existing instances stay
    // The pack is now in a mixed state: the instance still belongs to mode 1 while titleVOPack
    // already names the template of mode 0. Replacing the instance as well takes a Dispose first,
    // as SetPackMode's result shows.
    EXPECT_EQ(pack->tPackObj.get(), title);
    EXPECT_EQ(pack->titleVOPack->file(), pack->audioSetMap.at(AudioSetMode::PreSchool).titleVOPack->file());
}

TEST_F(DataPackTest, DisposeKeepingTheObjectLeavesThePackUsable) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    platform::Ref<DataPack> packRef(pack);
    platform::Ref<VOPack> title = pack->tPackObj, desc = pack->dPackObj;

    // The flags and references are cleared within the call, while the objects behind them are
    // checked after the next frame. The true argument keeps the pack object alive.
    pack->Dispose(true);
    EXPECT_FALSE(pack->tPackAvailable);
    EXPECT_FALSE(pack->dPackAvailable);
    EXPECT_FALSE(pack->tPackObj);
    EXPECT_FALSE(pack->dPackObj);
    engine.Frame();
    EXPECT_TRUE(packRef);
    EXPECT_FALSE(title);
    EXPECT_FALSE(desc);

    // Templates and mode map outlive Dispose(true), so InstancingPack alone brings the instances
    // back and a second Initialize is not needed.
    pack->InstancingPack();
    EXPECT_TRUE(pack->tPackAvailable);
    EXPECT_TRUE(pack->dPackAvailable);
    EXPECT_EQ(Id(pack->tPackObj), "eng_title_1");
    EXPECT_NE(pack->tPackObj.get(), nullptr);
    EXPECT_EQ(pack->GetVOPackCount(), 3) << "the mode map is not touched by Dispose";
}

TEST_F(DataPackTest, DisposeWithoutKeepingDestroysThePackObjectToo) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    platform::Ref<DataPack> packRef(pack);
    platform::Ref<VOPack> title = pack->tPackObj;
    // With false the pack's own object goes as well, so after the next frame the raw pack pointer
    // must not be used.
    pack->Dispose(false);
    engine.Frame();
    EXPECT_FALSE(packRef);
    EXPECT_FALSE(title);
}

TEST_F(DataPackTest, APackWithoutVoiceOverHasNoInstances) {
    DataPack* pack = MakePack("Packs/DataPack_ind");
    // Having nothing to instance is not an error: Initialize still returns true, with both
    // availability flags false.
    ASSERT_TRUE(pack && pack->Initialize());
    EXPECT_EQ(pack->GetVOPackCount(), 0);
    EXPECT_FALSE(pack->tPackAvailable);
    EXPECT_FALSE(pack->dPackAvailable);
    EXPECT_TRUE(InOrder({Line(true, true, true, true, false, false)}));
    pack->Dispose(true);  // nothing to destroy; must not fail
    engine.Frame();
}

TEST_F(DataPackTest, TwoSetsOfOneModeFailInitializeAndChangeNothing) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    const auto mapBefore = pack->audioSetMap.size();
    VOPack* title = pack->tPackObj.get();
    // Copying the second set gives two sets with the mode ThirdGrade. Initialize must notice this
    // before it touches the map or the instances, as both are compared with their earlier state
    // below.
    pack->audioSet.push_back(pack->audioSet[1]);
    // Clearing the log makes the first error found below the one from the second Initialize.
    log->Clear();
    EXPECT_FALSE(pack->Initialize());
    EXPECT_EQ(pack->audioSetMap.size(), mapBefore);
    EXPECT_EQ(pack->tPackObj.get(), title);
    ASSERT_FALSE(log->Texts(platform::LogLevel::Error).empty());
    EXPECT_NE(log->Texts(platform::LogLevel::Error)[0].find("two audio sets for the mode ThirdGrade"), std::string::npos);
}

TEST_F(DataPackTest, ATemplateWithoutAVoPackIsRefused) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_ind");
    ASSERT_TRUE(pack);
    // This pack has no audio sets, so no mode replaces the template put in by hand and Initialize
    // works with NotAPack.
    pack->titleVOPack = platform::Resources::Load<platform::Template>("Packs/NotAPack");
    ASSERT_TRUE(pack->titleVOPack);
    pack->Initialize();
    EXPECT_FALSE(pack->tPackAvailable);
    EXPECT_FALSE(pack->tPackObj);
    EXPECT_TRUE(log->Contains("DataPack: the title voice-over pack NotAPack has no VOPack on its root"));
    engine.Frame();
    auto* scene = engine.scenes().GetActiveScene();
    // The template has to be copied before its root can be searched for a VOPack, so a refused
    // copy already stands in the scene and must be removed again. The frame above lets that
    // happen.
    for (const auto& root : scene->rootObjects()) EXPECT_NE(root->name(), "NotAPack") << "the stray copy is destroyed";
}

TEST_F(DataPackTest, ModesReadFromNumbersOrNamesAndRefuseOthers) {
    using platform::SceneFile;
    // The mode is spliced into the JSON as it stands, so a name must bring its own quotes:
    // "\"SixthGrade\"" becomes a JSON string, while "0" becomes a number.
    auto build = [](const std::string& mode) {
        return SceneFile::BuildObject(nlohmann::json::parse(R"({"name": "P", "components": [{"type": "DataPack",
            "fields": {"audioSet": [{"audioSetId": )" + mode + R"(}]}}]})"),
                                      "<test>");
    };
    auto byName = build("\"SixthGrade\"");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->GetComponent<DataPack>()->audioSet.at(0).audioSetId, AudioSetMode::SixthGrade);
    auto byNumber = build("0");
    EXPECT_EQ(byNumber->GetComponent<DataPack>()->audioSet.at(0).audioSetId, AudioSetMode::PreSchool);
    // 3 and -1 lie outside the known modes, Grade9 is no mode name and 1.5 is not a whole number.
    // Each must throw rather than fall back to some default mode.
    for (const char* bad : {"3", "-1", "\"Grade9\"", "1.5"}) EXPECT_THROW(build(bad), platform::SceneFileError) << bad;
}

// --- voice-over packs ---

TEST_F(DataPackTest, AVoPackLooksUpClipsAndRebuildsWhileAnEntryHasNoClip) {
    Prefs::SetInt("vo_mode", 1);
    DataPack* pack = MakePack("Packs/DataPack_eng");
    ASSERT_TRUE(pack && pack->Initialize());
    VOPack* desc = pack->dPackObj.get();
    ASSERT_TRUE(desc);
    engine.Frame();  // Start fills the table
    ASSERT_EQ(desc->voSet.size(), 2u);
    // Two entries but one hash: trex has no clip yet, so only dimorphodon gets into the table.
    EXPECT_EQ(desc->voHashes.size(), 1u) << "the entry without a clip is left out";
    auto clip = desc->getVoClip("dimorphodon");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.75f, 1e-3);
    EXPECT_EQ(desc->getVoClip("trex"), nullptr);
    EXPECT_EQ(desc->getVoClip("unknown"), nullptr);

    // Sizes still differ, so each call rebuilds: a clip given later is found at once.
    desc->voSet[1].vo = platform::AudioClip::Create("late", 100, 1, 8000);
    auto late = desc->getVoClip("trex");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->name(), "late");
    EXPECT_EQ(desc->getVoClip("dimorphodon"), clip);
}

TEST(VOPackTable, ALaterEntryOfTheSameNameReplacesAnEarlierOne) {
    // This is a plain TEST without the fixture, so it needs an engine of its own before any scene
    // object is created.
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    auto* pack = platform::SceneObject::Create("VO")->AddComponent<VOPack>();
    auto first = platform::AudioClip::Create("first", 10, 1, 8000);
    auto second = platform::AudioClip::Create("second", 10, 1, 8000);
    pack->voSet = {{"trex", first}, {"trex", second}, {"dimorphodon", nullptr}};
    // No frame has run and voSet was filled after AddComponent, so the table is built by this
    // lookup itself. Of the three entries one hash remains: the second trex replaces the first,
    // and dimorphodon has no clip.
    EXPECT_EQ(pack->getVoClip("trex"), second);
    EXPECT_EQ(pack->voHashes.size(), 1u);
    EXPECT_EQ(pack->getVoClip("dimorphodon"), nullptr);
}

}  // namespace
}  // namespace pack_test
