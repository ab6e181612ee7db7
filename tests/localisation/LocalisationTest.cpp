/*
 * Checks how texts reach the screen in the current language and how that language is changed. A
 * test fills the static tables of LocalDataManager and the preferences such as "lang" and "isRtl",
 * loads a small scene from JSON, and reads the labels. LangText, tLang and mainLang fill labels,
 * mainFlags makes the flag buttons, and btn_setLang marks and confirms a choice. The tables and
 * the marked language are static, so the fixture resets them; preferences are set before Load so
 * that components find them as they start.
 */
#include <gtest/gtest.h>

#include "AllTypes.h"
#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "localisation/LangBasedVisibility.h"
#include "localisation/LangText.h"
#include "localisation/btn_setLang.h"
#include "localisation/mainFlags.h"
#include "localisation/mainLang.h"
#include "localisation/tLang.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"
#include "rtl/RTL.h"
#include "support/SceneFixture.h"

using platform::Prefs;
using platform::SceneObject;

namespace {

[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("localisation").ContentDir(KESTREL_SOURCE_CONTENT_DIR));

// Builds one text file: an object whose "data" is an array with a single item, holding key and
// value pairs. One brace level makes that array and the next the object inside it, so removing a
// level changes the shape. items is declared as an array, so an empty list still gives [].
std::string UiJson(const std::vector<std::pair<std::string, std::string>>& texts, const std::string& item = "ui") {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& [k, v] : texts) items.push_back({{"key", k}, {"value", v}});
    return nlohmann::json{{"update", "2025010100"}, {"data", {{{"item_name", item}, {"items", items}}}}}.dump();
}

void SetTexts(const std::string& lang, const std::string& json) {
    // emplace leaves an existing entry alone, so the old one has to be erased for a test to
    // replace a language that the constructor filled.
    LocalDataManager::langData.erase(lang);
    LocalDataManager::langData.emplace(lang, LocalDataManager::LanguagesData(LocalDataManager::LanguagesData::FromText{}, json, lang));
}

// Expected texts go through the same converter as the labels, so the comparisons are about whether
// a label was converted, and just once, rather than about letter shapes.
std::string Rtl(const std::string& s) {
    return RTLService::RTL::Convert(s, RTLService::RTL::NumberFormat::Context, false);
}

class LocalisationTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    LocalisationTest() : SceneFixture(1.f / 30.f) {
        Prefs::DeleteAll();
        LocalDataManager::langData.clear();
        // English holds all three keys, while the other two have gaps that the fallback cases rely
        // on: Japanese "p_wait" has spaces around it, its "Rot" is "-", and Arabic has only "Rot".
        SetTexts("eng", UiJson({{"p_wait", "Please wait ..."}, {"Rot", "Rotate"}, {"BLang", "Language"}}));
        SetTexts("jpn", UiJson({{"p_wait", "  お待ちください  "}, {"Rot", "-"}}));
        SetTexts("ara", UiJson({{"Rot", "تدوير"}}));
        // The language marked by a tapped flag lives in statics; left over from another test, it
        // would give Confirm something to apply.
        btn_setLang::nLang.clear();
        btn_setLang::nCountry.clear();
    }
    // englishDefault is not among the tables emptied here, so a test that sets it resets it at its
    // own end.
    ~LocalisationTest() override {
        LocalDataManager::langData.clear();
        ResourceLoader::sk_country.clear();
        ResourceLoader::country.clear();
        LocalDataManager::sk2country.clear();
    }
    void Load(const std::string& json) {
        engine.scenes().LoadFromJson("s", nlohmann::json::parse(json), platform::LoadSceneMode::Single);
    }
    SceneObject* At(const std::string& path) {
        SceneObject* o = ObjectAt(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    std::string Label(const std::string& path) { return At(path)->GetComponent<platform::Text>()->text; }
};

TEST_F(LocalisationTest, LangTextShowsTheCurrentLanguageWithEnglishAndDesignedFallbacks) {
    struct Case {
        const char* lang;
        int isRtl;
        const char* object;
        const char* fields;  // extra LangText fields
        std::string shown;
    };
    // By default the object's name is the key and "ui" the item. With objNameAsVal false the key
    // comes from customVal; with objNameAsKey true the item comes from the object's name, so
    // customKey "x" is not used. The last case therefore looks up item "ui", key "BLang". English
    // steps in only for a language that is loaded: "kor" is not, and the designed text stays.
    const Case cases[] = {
        {"jpn", 0, "p_wait", "{}", "お待ちください"},                  // trimmed
        {"jpn", 0, "Rot", "{}", "Rotate"},                            // "-" falls back to English
        {"jpn", 0, "Nowhere", "{}", "no key"},                        // missing in English too
        {"kor", 0, "Rot", "{}", "designed"},                          // language not loaded
        {"ara", 1, "Rot", "{}", Rtl("تدوير")},                         // converted for display
        {"jpn", 0, "Label", R"({"objNameAsVal": false, "customVal": "p_wait"})", "お待ちください"},
        {"eng", 0, "ui", R"({"objNameAsKey": true, "customKey": "x", "objNameAsVal": false, "customVal": "BLang"})", "Language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.object);
        Prefs::SetString("lang", c.lang);
        Prefs::SetInt("isRtl", c.isRtl);
        Load(std::string(R"({"objects": [{"name": ")") + c.object +
             R"(", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "fields": {"text": "designed"}},
              {"type": "LangText", "fields": )" + c.fields + "}]}]}");
        engine.Frame();
        EXPECT_EQ(Label("/" + std::string(c.object)), c.shown);
    }
}

TEST_F(LocalisationTest, LangTextFillsA3DTextWhenThereIsNoLabel) {
    Prefs::SetString("lang", "ara");
    Prefs::SetInt("isRtl", 1);
    Load(R"({"objects": [{"name": "Rot", "components": [{"type": "TextMesh"}, {"type": "LangText"}]}]})");
    engine.Frame();
    EXPECT_EQ(At("/Rot")->GetComponent<platform::TextMesh>()->text, Rtl("تدوير"));
}

TEST_F(LocalisationTest, RightToLeftLabelsStartAtTheRightEdgeWhateverSetsThem) {
    using A = platform::TextAnchor;
    using M = platform::TextAlignment;
    struct Case {
        const char* lang;
        int isRtl;
        A designed, shown;
        M meshDesigned, meshShown;
    };
    // Only the horizontal side changes and the height is kept, so UpperLeft becomes UpperRight.
    // The mirroring is not a swap: a label designed for the right edge stays there in both
    // directions.
    const Case cases[] = {
        {"ara", 1, A::MiddleLeft, A::MiddleRight, M::Left, M::Right},
        {"per", 1, A::UpperLeft, A::UpperRight, M::Left, M::Right},
        {"heb", 1, A::LowerLeft, A::LowerRight, M::Left, M::Right},
        {"ara", 1, A::MiddleCenter, A::MiddleCenter, M::Center, M::Center},   // centred stays
        {"ara", 1, A::UpperRight, A::UpperRight, M::Right, M::Right},
        {"jpn", 0, A::MiddleLeft, A::MiddleLeft, M::Left, M::Left},           // left to right: as designed
        {"jpn", 0, A::LowerRight, A::LowerRight, M::Right, M::Right},
    };
    // Neither language has "BLang", so that label falls back to English and must still move right:
    // the side follows isRtl, not the text shown.
    SetTexts("per", UiJson({{"Rot", "چرخش"}}));
    SetTexts("heb", UiJson({{"Rot", "סיבוב"}}));
    LanguageData english;
    english.ui = {"Rotate"};
    LocalDataManager::englishDefault = english;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(static_cast<int>(c.designed)));
        Prefs::SetString("lang", c.lang);
        Prefs::SetInt("isRtl", c.isRtl);
        const std::string a = std::to_string(static_cast<int>(c.designed));
        const std::string m = std::to_string(static_cast<int>(c.meshDesigned));
        // The older-format label is set by both LangText and mainLang: twice gives the same.
        Load(R"({"objects": [
          {"name": "Rot", "transform": {"type": "RectTransform"}, "components": [
              {"type": "Text", "fields": {"alignment": )" + a + R"(}}, {"type": "LangText"}]},
          {"name": "BLang", "components": [{"type": "TextMesh", "fields": {"alignment": )" + m + R"(}}, {"type": "LangText"}]},
          {"name": "Lang", "components": [{"type": "mainLang", "fields": {"Rot": "/Rot:Text", "D": {"ui": ["x"]}}}]}]})");
        engine.Frame();
        // LangText has set the label in the frame above and swLang now sets it again; a rule that
        // flipped the side on each call would send it back to the left.
        At("/Lang")->GetComponent<mainLang>()->swLang();
        EXPECT_EQ(At("/Rot")->GetComponent<platform::Text>()->alignment, c.shown);
        EXPECT_EQ(At("/BLang")->GetComponent<platform::TextMesh>()->alignment, c.meshShown);
    }
    LocalDataManager::englishDefault.reset();
}

TEST_F(LocalisationTest, PleaseWaitIsStoredWhenMissingAndPerLanguageChildrenShowOne) {
    Prefs::SetString("lang", "spa");
    Load(R"({"objects": [
      {"name": "Wait", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}, {"type": "tLang", "fields": {"uText": "/Wait:Text"}}]},
      {"name": "Buttons", "components": [{"type": "LangBasedVisibility", "fields": {"defaultBtn": "/Buttons/Default",
          "objEntries": [{"lang": "jpn", "obj": "/Buttons/Japanese"}]}}],
       "children": [{"name": "Default", "active": false}, {"name": "Japanese"}]}]})");
    engine.Frame();
    // No "pwait" is stored and "spa" is not loaded. The text comes out with two spaces before the
    // dots, unlike the English "p_wait" entry, so it is a built-in default and not a table lookup.
    EXPECT_EQ(Label("/Wait"), "Please wait  ...");
    EXPECT_EQ(Prefs::GetString("pwait"), "Please wait  ...");
    // No entry matches "spa", so the default is shown and the Japanese object hidden. The scene
    // starts them the other way round, so both have to change.
    EXPECT_TRUE(At("/Buttons/Default")->activeSelf());
    EXPECT_FALSE(At("/Buttons/Japanese")->activeSelf());
}

// The scene for the language choice. A flag object's name is its language code, and its child's
// name is the country that ends up in "curCountry". Confirm carries the same btn_setLang component
// but sits directly under Panel; the same vSetLang call marks a language on a flag and applies the
// marked one there.
const char* kPanel = R"({"objects": [
  {"name": "Loading", "active": false},
  {"name": "Panel", "children": [
    {"name": "Underline"},
    {"name": "Flags", "children": [
      {"name": "eng", "components": [{"type": "btn_setLang", "fields": {"lineBawah": "/Panel/Underline",
          "_loadingPanel": "/Loading", "_selectLanguagePanel": "/Panel"}}], "children": [{"name": "english"}]},
      {"name": "jpn", "components": [{"type": "btn_setLang", "fields": {"lineBawah": "/Panel/Underline",
          "_loadingPanel": "/Loading", "_selectLanguagePanel": "/Panel"}}], "children": [{"name": "japanese"}]},
      {"name": "ara", "components": [{"type": "btn_setLang", "fields": {"lineBawah": "/Panel/Underline",
          "_loadingPanel": "/Loading", "_selectLanguagePanel": "/Panel"}}], "children": [{"name": "arabic"}]}]},
    {"name": "Confirm", "components": [{"type": "btn_setLang", "fields": {"lineBawah": "/Panel/Underline",
        "_loadingPanel": "/Loading", "_selectLanguagePanel": "/Panel"}}]}]}]})";

TEST_F(LocalisationTest, TheFlagTappedLastIsConfirmedAndTheCurrentOneOnlyClosesThePanel) {
    Prefs::SetString("lang", "eng");
    Prefs::SetString("curlang", "eng");
    Load(kPanel);
    // The pointer is taken before the first frame because the underline is then moved under a flag
    // and can no longer be found at this path.
    SceneObject* underline = At("/Panel/Underline");
    engine.Frame();
    EXPECT_EQ(underline->transform().parent(), &At("/Panel/Flags/eng")->transform())
        << "the underline starts under the current language";

    // The flag marks "eng" and Confirm compares it with the language in use. As they are equal,
    // the panel closes without a new language being logged.
    At("/Panel/Flags/eng")->GetComponent<btn_setLang>()->vSetLang();
    At("/Panel/Confirm")->GetComponent<btn_setLang>()->vSetLang();
    EXPECT_FALSE(At("/Panel")->activeSelf()) << "the same language: the panel closes";
    EXPECT_FALSE(log->Contains("new lang confirmed : eng"));
    At("/Panel")->SetActive(true);

    At("/Panel/Flags/jpn")->GetComponent<btn_setLang>()->vSetLang();
    At("/Panel/Flags/ara")->GetComponent<btn_setLang>()->vSetLang();
    EXPECT_EQ(underline->transform().parent(), &At("/Panel/Flags/ara")->transform());
    EXPECT_EQ(underline->transform().localPosition(), platform::Vector3(0, -56, 0));
    At("/Panel/Confirm")->GetComponent<btn_setLang>()->vSetLang();
    EXPECT_EQ(Prefs::GetString("lang"), "ara");
    EXPECT_EQ(Prefs::GetString("curlang"), "ara");
    EXPECT_EQ(Prefs::GetString("curCountry"), "arabic");
    EXPECT_EQ(Prefs::GetInt("isRtl"), 1);
    EXPECT_TRUE(At("/Loading")->activeSelf());
    EXPECT_TRUE(log->Contains("new lang confirmed : ara"));
    // Then the loading scene is asked for (it is not in this test's scene list).
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(log->Contains("CheckResource lang : ara"));
}

TEST_F(LocalisationTest, ConfirmWithoutAMarkedFlagEmptiesTheLanguageAndCloses) {
    Prefs::SetString("lang", "eng");
    Prefs::SetString("curlang", "eng");
    Load(kPanel);
    engine.Frame();
    // The constructor cleared the marked language, so Confirm has nothing to apply. The fallback
    // "unset" in the next check tells a stored blank value from a missing key.
    At("/Panel/Confirm")->GetComponent<btn_setLang>()->vSetLang();
    EXPECT_EQ(Prefs::GetString("lang", "unset"), "");
    EXPECT_FALSE(At("/Panel")->activeSelf());
    EXPECT_FALSE(At("/Loading")->activeSelf());
}

TEST_F(LocalisationTest, FlagButtonsAreMadePerLanguageAndAMissingPictureHidesItsButton) {
    ResourceLoader::sk_country = {"eng", "jpn", "xxx"};
    LocalDataManager::sk2country = {{"eng", "english"}, {"jpn", "japanese"}, {"xxx", "nowhere"}};
    Load(R"({"objects": [
      {"name": "Template", "active": false, "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}],
       "children": [{"name": "Label", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]},
      {"name": "Flags", "transform": {"type": "RectTransform"}, "components": [{"type": "mainFlags", "fields": {"pFlag": "/Flags", "tFlag": "/Template"}}]}]})");
    for (int i = 0; i < 10; ++i) engine.Frame();
    auto& flags = At("/Flags")->transform();
    ASSERT_EQ(flags.childCount(), 3);
    SceneObject& eng = flags.GetChild(0)->gameObject();
    EXPECT_EQ(eng.name(), "eng");
    EXPECT_TRUE(eng.activeSelf());
    EXPECT_EQ(eng.transform().GetChild(0)->gameObject().name(), "Text") << "no language names: \"Text\"";
    EXPECT_EQ(eng.transform().GetChild(0)->gameObject().GetComponent<platform::Text>()->text, "ENG");
    ASSERT_NE(eng.GetComponent<platform::Image>()->sprite, nullptr);
    EXPECT_FLOAT_EQ(eng.GetComponent<platform::Image>()->sprite->pixelsPerUnit(), 72.f);
    // The button is still made, which keeps childCount at 3, but it is hidden; its missing picture
    // accounts for the single error logged.
    EXPECT_FALSE(flags.GetChild(2)->gameObject().activeSelf()) << "no flag picture for xxx";
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
}

TEST_F(LocalisationTest, OlderFormatLabelsFallBackToEnglishAndConvertRightToLeft) {
    LanguageData english;
    english.ui = {"Rotate", "Camera"};
    english.subclass = {"Theropod", "Sauropod"};
    LocalDataManager::englishDefault = english;
    Prefs::SetInt("isRtl", 1);
    Prefs::SetString("lang", "ara");
    Load(R"({"objects": [
      {"name": "Rot", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
      {"name": "SCam", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
      {"name": "Lang", "components": [{"type": "mainLang", "fields": {"Rot": "/Rot:Text", "SCam": "/SCam:Text",
          "totalDinos": 2, "D": {"ui": ["تدوير"], "NAME": ["ت", "ب"], "DIETARY": ["لحم", "نبات"], "SUBCLASS": ["-", "ص"]}}}]}]})");
    // The older format finds texts by position: Rot is ui[0] and SCam ui[1]. Arabic gives one ui
    // entry, so SCam takes the English ui[1], "Camera", and that fallback is converted as well
    // because isRtl is 1.
    At("/Lang")->GetComponent<mainLang>()->swLang();
    EXPECT_EQ(Label("/Rot"), Rtl("تدوير"));
    EXPECT_EQ(Label("/SCam"), Rtl("Camera")) << "beyond the language's labels: English";
    EXPECT_TRUE(log->Contains("Passed 1. Try to set Camera"));
    EXPECT_EQ(mainLang::tSubclass[0], Rtl("Theropod")) << "a class \"-\": the English class, converted";
    EXPECT_EQ(mainLang::tSubclass[1], Rtl("ص"));
    LocalDataManager::englishDefault.reset();
}

TEST_F(LocalisationTest, FunFactComesFromTheCurrentLanguageAndIsEmptyWithoutTexts) {
    // The fact is stored under an item named after the dinosaur, not under "ui". This replaces the
    // Japanese texts of the constructor.
    SetTexts("jpn", UiJson({{"fun_fact", "大きい"}}, "tyrannosaurus"));
    Prefs::SetString("lang", "jpn");
    Load(R"({"objects": [{"name": "Lang", "components": [{"type": "mainLang"}]}]})");
    engine.Frame();
    auto* lang = At("/Lang")->GetComponent<mainLang>();
    EXPECT_EQ(lang->currentLang, "jpn");
    EXPECT_EQ(lang->getTFact("tyrannosaurus"), "大きい");
    EXPECT_TRUE(log->Contains("LoadLang in mainLang finished"));
    // currentLangData is static, so it can be dropped while the component lives on; the lookup
    // must then give an empty string instead of reading through it.
    mainLang::currentLangData.reset();
    EXPECT_EQ(lang->getTFact("tyrannosaurus"), "");
}

}  // namespace
