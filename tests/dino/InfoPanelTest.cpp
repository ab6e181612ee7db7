/*
 * Checks what happens when a dinosaur becomes the current one: its model goes onto the stand, the
 * name, class and description labels are filled, the voices play in turn, and a globe shows its
 * marker. The fixture builds the scene by hand; a test sets the language and the voice-over packs
 * first and then calls Show(). The key stored under "c_dino" links the parts: entries, voice
 * controls and globe follow it, so a new key and a frame or two switch the dinosaur. The language
 * and the packs are class-wide and have to be in place before the entry is shown. Waits are
 * counted in frames of 1/60 s.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "content/AudioHashTable.h"
#include "content/LocalDataManager.h"
#include "content/VOPack.h"
#include "content/mainVoices.h"
#include "dino/bDino.h"
#include "dino/gloLookAt.h"
#include "dino/mainVDesc.h"
#include "localisation/mainLangLib.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rtl/RTL.h"
#include "support/SceneFixture.h"

namespace {
namespace fs = std::filesystem;
using platform::Prefs;
using platform::SceneObject;
using platform::Vector3;
using TesselKit::Tesselang::LanguagesData;

// The registration runs during static initialisation, before the first test; the variable exists
// for that call and is not read, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const kRun =
    kestrel_test::RunFolders::Register(kestrel_test::RunFolderOptions("dino-library"));

// Language data with a single item. Building it through the JSON library escapes the texts, and
// starting from json::array() makes an empty kv an empty list instead of null.
std::string Item(const std::string& name, const std::vector<std::pair<std::string, std::string>>& kv) {
    nlohmann::json items = nlohmann::json::array();
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [k, v] : kv) pairs.push_back({{"key", k}, {"value", v}});
    items.push_back({{"item_name", name}, {"items", pairs}});
    return nlohmann::json({{"update", "1"}, {"data", items}}).dump();
}

// A mono clip at 8000 samples a second: 4 seconds are 32000 samples. The length matters to the
// tests, which count frames until a clip has ended.
std::shared_ptr<platform::AudioClip> Clip(const std::string& name, float seconds) {
    return platform::AudioClip::Create(name, static_cast<int>(seconds * 8000), 1, 8000);
}

// Loaded as the English fallback by the fixture, and also used as the viewer's own language where
// a test is not about texts.
const std::vector<std::pair<std::string, std::string>> kEnglish = {
    {"name", "Triceratops"}, {"dietary", "Herbivore"}, {"subclass", "Ceratopsian"}, {"desc", "It had three horns."}};

// One viewer: an entry "triceratops", its model off the stand, the labels and the sound sources.
class InfoPanelTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    InfoPanelTest() : SceneFixture(1.f / 60.f) {
        // Preferences and class-wide state outlive a test, so they are reset before the English
        // texts go in; emplace on a map would keep an "eng" entry that is already there.
        Prefs::DeleteAll();
        LocalDataManager::ResetClassState();
        mainLangLib::currTitleSet = nullptr;
        mainLangLib::currDescSet = nullptr;
        LocalDataManager::defaultLangData.emplace("eng", LanguagesData(LanguagesData::FromText{}, Item("triceratops", kEnglish), "eng"));

        auto* canvas = SceneObject::Create("Canvas");
        // Makes a text label of a given width under the canvas. The cast relies on a UI object
        // having a RectTransform as its transform.
        auto label = [&](const char* name, float width) {
            SceneObject* o = platform::CreateUiObject(name, &canvas->transform());
            static_cast<platform::RectTransform&>(o->transform()).SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Horizontal, width);
            return o->AddComponent<platform::Text>();
        };
        auto* base = SceneObject::Create("BaseDinos");
        auto* stand = SceneObject::Create("Stand");
        model = SceneObject::Create("triceratops_obj");
        model->transform().SetParent(&base->transform(), false);
        // The sound source sits on a child of the model and is not handed to the entry, which
        // therefore has to find it below the model.
        auto* body = SceneObject::Create("model");
        body->transform().SetParent(&model->transform(), false);
        sfx = body->AddComponent<platform::AudioSource>();
        sfx->playOnAwake = false;
        model->SetActive(false);

        auto* voiceObj = SceneObject::Create("Voice");
        voice = voiceObj->AddComponent<platform::AudioSource>();
        // With playOnAwake off, isPlaying() in a test means that the code under test started the
        // source.
        voice->playOnAwake = false;
        auto* voices = voiceObj->AddComponent<mainVoices>();
        voices->aSource = voice;

        auto* vdescObj = SceneObject::Create("VDesc");
        descSource = vdescObj->AddComponent<platform::AudioSource>();
        descSource->playOnAwake = false;
        controls = vdescObj->AddComponent<mainVDesc>();
        btnRO = SceneObject::Create("ReadOut");
        btnRM = SceneObject::Create("Modes");
        controls->btnRO = btnRO;
        controls->btnRM = btnRM;
        for (int i = 0; i < 3; ++i) {
            BtnVO b;
            b.btnOn = SceneObject::Create("On" + std::to_string(i));
            b.btnOff = SceneObject::Create("Off" + std::to_string(i));
            controls->voBtns.push_back(b);
        }
        // Starts expanded so that closing it for a description pack shows as a change.
        controls->isDescPanelExpanded = true;

        auto* entryObj = SceneObject::Create("triceratops");
        // Inactive before the component is added, so the entry does not start until Show()
        // activates it, when the fields below are filled in.
        entryObj->SetActive(false);
        entry = entryObj->AddComponent<bDino>();
        entry->obj = model;
        entry->baseDinos = &base->transform();
        // Both places are the same stand, so whichever the entry picks, the model ends up under
        // standT.
        entry->pos = {&stand->transform(), &stand->transform()};
        entry->tName = label("Name", 300);
        entry->tDSClass = label("DietClass", 300);
        // A known left alignment to start from, so that the switch to the right for right-to-left
        // languages can be seen.
        for (platform::Text* line : {entry->tName.get(), entry->tDSClass.get()}) line->alignment = platform::TextAnchor::MiddleLeft;
        entry->tDesc = label("Desc", 260);
        entry->mV = voices;
        entry->mVDesc = controls;
        entry->idle = Clip("idle", 4);
        standT = &stand->transform();
    }
    // Leaves no language data behind for the next test in the process.
    ~InfoPanelTest() override { LocalDataManager::ResetClassState(); }

    // The viewer's language: texts of the item, or none at all.
    void Language(const std::vector<std::pair<std::string, std::string>>& kv, const std::string& code = "fra") {
        // Replaces the class-wide current language, so call it before Show(). The default code is
        // not English, which keeps the English texts a true fallback.
        mainLangLib::lang = LanguagesData(LanguagesData::FromText{}, Item("triceratops", kv), code);
    }
    // A pack with one entry, for triceratops. A null clip is allowed and stands for a pack that
    // lacks this dinosaur's recording, as opposed to no pack at all. The scene object owns the
    // component; the pointer is just a handle.
    VOPack* Pack(const std::string& name, std::shared_ptr<platform::AudioClip> clip) {
        auto* p = SceneObject::Create(name)->AddComponent<VOPack>();
        AudioHashTable e;
        e.name = "triceratops";
        e.vo = std::move(clip);
        p->voSet.push_back(e);
        return p;
    }
    // Loads the texts while the entry is still inactive, makes it the current one and then
    // activates it, so it is current from its first frame. To show it again, deactivate it first,
    // or SetActive(true) changes nothing.
    void Show() {
        entry->SetData();
        Prefs::SetString("c_dino", "triceratops");
        entry->gameObject().SetActive(true);
        Frames(1);
    }
    bDino* entry = nullptr;
    mainVDesc* controls = nullptr;
    SceneObject* model = nullptr;
    SceneObject *btnRO = nullptr, *btnRM = nullptr;
    platform::Transform* standT = nullptr;
    platform::AudioSource *sfx = nullptr, *voice = nullptr, *descSource = nullptr;
};

TEST_F(InfoPanelTest, TheCurrentEntryPutsItsModelOnTheStandAndPlaysItsIdleSound) {
    Language(kEnglish, "eng");
    // Turned away on purpose: showing a model has to bring the stand back to 0.
    standT->SetLocalEulerAngles(Vector3(0, 40, 0));
    Show();
    EXPECT_TRUE(model->activeSelf());
    EXPECT_EQ(model->transform().parent(), standT);
    EXPECT_NEAR(model->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(standT->localEulerAngles().y, 0, 1e-3);
    EXPECT_EQ(sfx->clip, entry->idle);
    EXPECT_FLOAT_EQ(sfx->volume, 0.4f);
    EXPECT_TRUE(sfx->isPlaying());
    // With the frame in Show() this makes 126 frames or 2.1 s, just past the two seconds at the
    // lower volume.
    Frames(125);
    EXPECT_FLOAT_EQ(sfx->volume, 0.8f) << "the volume comes back after two seconds";

    // Another entry taking the stand sends this model back, hidden.
    auto* other = SceneObject::Create("stegosaurus_obj");
    other->SetActive(false);
    // This entry is active from the start, but it is not the current one until the key below names
    // it.
    auto* otherEntryObj = SceneObject::Create("stegosaurus");
    auto* otherEntry = otherEntryObj->AddComponent<bDino>();
    otherEntry->obj = other;
    otherEntry->baseDinos = entry->baseDinos;
    otherEntry->pos = entry->pos;
    // Both entries react to the new key: the old one puts its model back under baseDinos and hides
    // it, the new one moves its own to the stand.
    Prefs::SetString("c_dino", "stegosaurus");
    Frames(2);
    EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(model->transform().parent(), entry->baseDinos.get());
    EXPECT_EQ(other->transform().parent(), standT);
}

TEST_F(InfoPanelTest, MissingTextsFallBackToEnglishFieldByField) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> own;
        const char *name, *line, *desc;
    };
    // Texts are trimmed, and one that is then empty or a dash counts as missing. Name, class line
    // and description fall back separately, while the two parts of the class line stand or fall
    // together.
    const std::vector<Case> cases = {
        {"everything own", {{"name", " Tricératops "}, {"dietary", "Herbivore"}, {"subclass", "Cératopsien"}, {"desc", "Trois cornes."}},
         "Tricératops", "Herbivore / Cératopsien", "Trois cornes."},
        {"class a dash: the whole line in English", {{"name", "Tricératops"}, {"dietary", "Herbivore"}, {"subclass", "-"}, {"desc", "Trois cornes."}},
         "Tricératops", "Herbivore / Ceratopsian", "Trois cornes."},
        {"name blank, description a dash with blanks", {{"name", "  "}, {"dietary", "Herbivore"}, {"subclass", "Cératopsien"}, {"desc", " - "}},
         "Triceratops", "Herbivore / Cératopsien", "It had three horns."},
        {"no item at all", {}, "Triceratops", "Herbivore / Ceratopsian", "It had three horns."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scene, so model and entry are hidden again to make Show() a fresh
        // activation.
        model->SetActive(false);
        entry->gameObject().SetActive(false);
        // An empty list here means that the language has no item for the dinosaur, not an item
        // without texts.
        if (c.own.empty()) mainLangLib::lang = LanguagesData(LanguagesData::FromText{}, std::string(R"({"update":"1","data":[]})"), "fra");
        else Language(c.own);
        Show();
        EXPECT_EQ(entry->tName->text, c.name);
        EXPECT_EQ(entry->tDSClass->text, c.line);
        // Name and class line are there after the first frame; the description is read 15 frames,
        // or 0.25 s, later.
        Frames(15);
        EXPECT_EQ(entry->tDesc->text, c.desc);
        EXPECT_EQ(entry->tDesc->alignment, platform::TextAnchor::UpperLeft);
        EXPECT_EQ(entry->tName->alignment, platform::TextAnchor::MiddleLeft);
        EXPECT_EQ(entry->tDSClass->alignment, platform::TextAnchor::MiddleLeft);
    }
}

TEST_F(InfoPanelTest, RightToLeftDescriptionsAreConvertedAndAlignedRight) {
    const std::string arabic = "كان ترايسيراتوبس آكل أعشاب له ثلاثة قرون.";
    // In the second pass the description is a dash, so the English text takes its place. It is
    // still converted and aligned right, because the direction comes from the language and not
    // from the text shown.
    for (const auto& [desc, source] : {std::pair<std::string, std::string>{arabic, arabic}, {" - ", "It had three horns."}}) {
        model->SetActive(false);
        entry->gameObject().SetActive(false);
        Language({{"name", "ترايسيراتوبس"}, {"dietary", "عاشب"}, {"subclass", "قرنيات"}, {"desc", desc}}, "ara");
        Prefs::SetInt("isRtl", 1);
        Show();
        Frames(15);
        // The text is broken for a width narrower than the label: 260 / 1.3 = 200 pixels.
        const float width = 260 / 1.3f;
        EXPECT_EQ(entry->tDesc->text, RTLService::RTL::ConvertWordWrap(source, width, {}, RTLService::RTL::NumberFormat::Context, false));
        EXPECT_NE(entry->tDesc->text, source);
        EXPECT_EQ(entry->tDesc->alignment, platform::TextAnchor::UpperRight);
        EXPECT_EQ(entry->tDesc->horizontalOverflow, platform::HorizontalWrapMode::Overflow);
        EXPECT_EQ(entry->tName->text, RTLService::RTL::Convert("ترايسيراتوبس")) << "the name is converted too";
        EXPECT_EQ(entry->tDSClass->text, RTLService::RTL::Convert("عاشب / قرنيات"));
        EXPECT_EQ(entry->tName->alignment, platform::TextAnchor::MiddleRight) << "the lines start at the right edge";
        EXPECT_EQ(entry->tDSClass->alignment, platform::TextAnchor::MiddleRight);
    }
}

TEST_F(InfoPanelTest, TheNameIsSpokenThenTheDescription) {
    Language(kEnglish, "eng");
    auto title = Clip("triceratops_title", 1);
    auto desc = Clip("triceratops_desc", 3);
    mainLangLib::currTitleSet = Pack("Titles", title);
    mainLangLib::currDescSet = Pack("Descs", desc);
    Show();
    Frames(14);  // the 0.2 s wait
    EXPECT_EQ(voice->clip, title);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_FALSE(descSource->isPlaying());
    EXPECT_TRUE(btnRO->activeSelf()) << "a description pack: the read-out button, panel closed";
    EXPECT_FALSE(controls->isDescPanelExpanded);
    // The name lasts 1 s or 60 frames and the pause another 60; two spare frames absorb rounding
    // at the edges. The description is then just beginning.
    Frames(60 + 62);  // the name, then a second
    EXPECT_EQ(descSource->clip, desc);
    EXPECT_TRUE(descSource->isPlaying());

    // The read-out button replays in the current mode.
    Frames(60);
    controls->pVDesc(-1);
    Frames(1);
    EXPECT_TRUE(descSource->isPlaying());
    // After one second the 3 s clip would still be playing anyway, so the position near 0 is what
    // proves the restart.
    EXPECT_LT(descSource->time(), 0.1f) << "started again";
}

TEST_F(InfoPanelTest, AMissingNameClipIsLoggedAndTheDescriptionStillFollows) {
    Language(kEnglish, "eng");
    auto desc = Clip("triceratops_desc", 2);
    // The pack is there but its clip is null, which is a different case from having no pack.
    mainLangLib::currTitleSet = Pack("Titles", nullptr);
    mainLangLib::currDescSet = Pack("Descs", desc);
    Show();
    Frames(14);
    EXPECT_TRUE(log->Contains("Catch: no title clip for triceratops"));
    // With no name to wait for, the pause of one second alone separates the attempt from the
    // description: 62 frames, not 122.
    Frames(62);
    EXPECT_EQ(descSource->clip, desc);
    EXPECT_TRUE(descSource->isPlaying());
}

TEST_F(InfoPanelTest, WithoutADescriptionPackThePanelOpensAndNothingIsSpoken) {
    Language(kEnglish, "eng");
    // Panel and button start in the opposite of the expected state, so the checks below see a real
    // change. Both packs are null from the fixture.
    controls->isDescPanelExpanded = false;
    btnRO->SetActive(true);
    Show();
    // 91 frames with the one in Show(), about 1.5 s: longer than the 0.2 s wait and the one second
    // pause, after which a description would have begun.
    Frames(90);
    EXPECT_FALSE(btnRO->activeSelf());
    EXPECT_FALSE(btnRM->activeSelf());
    EXPECT_TRUE(controls->isDescPanelExpanded);
    EXPECT_FALSE(descSource->isPlaying());
    EXPECT_TRUE(log->Contains("Catch: no title voice-over pack"));
}

TEST_F(InfoPanelTest, ModeButtonsShowTheStoredModeAndADescriptionWithoutClipStopsTheVoice) {
    // Without a pack at most one mode is offered: the single button.
    controls->activateBtnRO(true);
    EXPECT_TRUE(btnRO->activeSelf());
    EXPECT_FALSE(btnRM->activeSelf());
    EXPECT_FALSE(controls->isDescPanelExpanded);
    controls->activateBtnRO(false);
    EXPECT_FALSE(btnRO->activeSelf());
    EXPECT_TRUE(controls->isDescPanelExpanded);

    // A 5 s clip would still be playing a frame later, so silence after CheckAudio() means that it
    // was stopped.
    descSource->clip = Clip("other", 5);
    descSource->Play();
    mainLangLib::currDescSet = Pack("Descs", nullptr);
    Prefs::SetString("c_dino", "triceratops");
    controls->CheckAudio();
    Frames(1);
    EXPECT_FALSE(descSource->isPlaying()) << "no clip for this dinosaur: the voice stops";
}

TEST_F(InfoPanelTest, TheGlobeShowsOnlyTheCurrentMarkerAndTurnsToItsPlace) {
    auto* globeObj = SceneObject::Create("Globe");
    // Kept inactive until the markers exist and pointRoot is set, so the globe starts with its
    // markers in place.
    globeObj->SetActive(false);
    auto* points = SceneObject::Create("Points");
    points->transform().SetParent(&globeObj->transform(), false);
    std::map<std::string, platform::MeshRenderer*> markers;
    // The markers are matched to the stored key by object name, so these names must equal the
    // dinosaur keys.
    for (const char* n : {"triceratops", "stegosaurus"}) {
        auto* m = SceneObject::Create(n);
        m->transform().SetParent(&points->transform(), false);
        markers[n] = m->AddComponent<platform::MeshRenderer>();
    }
    auto* globe = globeObj->AddComponent<gloLookAt>();
    globe->pointRoot = &points->transform();
    Prefs::SetString("c_dino", "stegosaurus");
    globeObj->SetActive(true);
    Frames(1);
    EXPECT_TRUE(markers["stegosaurus"]->enabled());
    EXPECT_FALSE(markers["triceratops"]->enabled());
    // The target rotation is set by hand here. The marker has to switch within a frame, while the
    // turn is gradual and gets 300 frames, or 5 s, to come within half a degree.
    globe->lAPos = platform::Quaternion::Euler(Vector3(0, 90, 0));
    Prefs::SetString("c_dino", "triceratops");
    Frames(1);
    EXPECT_FALSE(markers["stegosaurus"]->enabled());
    EXPECT_TRUE(markers["triceratops"]->enabled());
    Frames(300);
    EXPECT_LT(platform::Quaternion::Angle(globeObj->transform().rotation(), globe->lAPos), 0.5f);
    Prefs::SetString("c_dino", "velociraptor");
    Frames(1);
    EXPECT_FALSE(markers["triceratops"]->enabled()) << "a key without a marker shows none";
}

}  // namespace
