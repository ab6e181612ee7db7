/*
 * Checks what the analytics module's reporting calls send to the in-memory service and write to
 * the log. An Expect pairs one call with its expected result; Selection, Screen and Menu build it
 * from a method pointer and its texts, and Check runs it against emptied records. The fixture
 * first waits for a ready manager, because earlier reports are dropped. Most tests are tables run
 * through Check; the last two cover unknown scene names and the normalising of texts.
 */
#include <functional>

#include "analytics/AnalyticsAppTest.h"

using namespace platform;
using analytics_app_test::AppTest;
using TesselKit::Analytics::FirebaseAnalyticModule;

namespace {

// What one operation is expected to send and log.
struct Expect {
    // Names the case in failure messages, since many cases share the same assertions in Check.
    std::string operation;
    std::function<void(FirebaseAnalyticModule&)> call;
    // The whole log expected from the call, not just a part: Check compares it as a list of one
    // line.
    std::string line;
    // A select-item event with this parameter, or a screen of this name and class.
    std::string parameter, value;
    std::string screenName, screenClass;
};

// The lambda copies f and arg, because the Expect outlives this call and references to them would
// dangle. The log line keeps arg as given while value is the normalised form: "T Rex" is logged
// unchanged but sent as "t_rex".
Expect Selection(std::string op, void (FirebaseAnalyticModule::*f)(const std::string&), std::string arg,
                 std::string event, std::string value) {
    return {op, [f, arg](FirebaseAnalyticModule& m) { (m.*f)(arg); }, "AnalyticSelectObject - " + event + ", " + arg,
            event, value, "", ""};
}

Expect Screen(std::string op, void (FirebaseAnalyticModule::*f)(), std::string screen) {
    return {op, [f](FirebaseAnalyticModule& m) { (m.*f)(); }, "SelectedScreen - " + screen, "", "", "screen_view", screen};
}

// A menu choice is recorded as a screen too; the name "view_item" tells it from a "screen_view",
// and the menu goes into the screen class.
Expect Menu(std::string op, void (FirebaseAnalyticModule::*f)(), std::string menu) {
    return {op, [f](FirebaseAnalyticModule& m) { (m.*f)(); }, "SelectMenu - " + menu, "", "", "view_item", menu};
}

class FirebaseAnalyticModuleTest : public AppTest {
protected:
    // The returned pointer is not kept, since Module() finds the current manager by itself.
    FirebaseAnalyticModuleTest() { ReadyManager(); }

    void Check(const Expect& e) {
        SCOPED_TRACE(e.operation);
        // Empties what earlier cases left behind, so that one fixture can run a whole table and
        // the size checks count this call alone.
        service->events.clear();
        service->screens.clear();
        log->Clear();
        e.call(Module());
        EXPECT_EQ(log->Texts(), std::vector<std::string>{e.line});
        // An empty parameter marks a screen or menu case. Both branches also require the other
        // list to be empty, so a report sent as both kinds fails.
        if (!e.parameter.empty()) {
            // ASSERT leaves Check before events[0] could be read from an empty list. It returns
            // from this function only, so a table's loop still goes on to its next case.
            ASSERT_EQ(service->events.size(), 1u);
            EXPECT_EQ(service->events[0].name, "select_item");
            ASSERT_EQ(service->events[0].parameters.size(), 1u);
            EXPECT_EQ(service->events[0].parameters[0].name, e.parameter);
            EXPECT_EQ(service->events[0].parameters[0].value, e.value);
            EXPECT_TRUE(service->screens.empty());
        } else {
            ASSERT_EQ(service->screens.size(), 1u);
            EXPECT_EQ(service->screens[0].name, e.screenName);
            EXPECT_EQ(service->screens[0].screenClass, e.screenClass);
            EXPECT_TRUE(service->events.empty());
        }
    }
};

using M = FirebaseAnalyticModule;

TEST_F(FirebaseAnalyticModuleTest, TheLibraryReportOfTyrannosaurusRex) {
    Check(Selection("library", &M::AnalyticsSelectObjectLibraryMode, "Tyrannosaurus Rex", "library", "tyrannosaurus_rex"));
}

// Passes the menu text itself, with a capital and a blank, where the Menu helper can bind only
// methods without arguments.
TEST_F(FirebaseAnalyticModuleTest, SelectMenuOfGetSupportSendsTheScreenClassGetSupport) {
    Check({"SelectMenu", [](M& m) { m.SelectMenu("Get Support"); }, "SelectMenu - get_support", "", "", "view_item",
           "get_support"});
}

TEST_F(FirebaseAnalyticModuleTest, TheThreeKindsNormaliseTheirTextsAsTheirReportsSay) {
    // Calls the three general methods with texts that normalising changes, so a text sent raw in
    // place of its normal form, or the reverse, shows up. The two blanks in "Giant  T Rex" give
    // two underscores.
    const std::vector<Expect> cases = {
        // Event and value are normalised; the log line keeps them as given.
        {"AnalyticSelectObject", [](M& m) { m.AnalyticSelectObject("Card Mode", "Giant  T Rex"); },
         "AnalyticSelectObject - Card Mode, Giant  T Rex", "card_mode", "giant__t_rex", "", ""},
        // The class goes as given; only the log line is normalised; the second argument goes nowhere.
        {"SelectedScreen", [](M& m) { m.SelectedScreen("Card Screen", "ignored class"); }, "SelectedScreen - card_screen",
         "", "", "screen_view", "Card Screen"},
        {"SelectMenu", [](M& m) { m.SelectMenu("Privacy Policy"); }, "SelectMenu - privacy_policy", "", "", "view_item",
         "privacy_policy"},
    };
    for (const auto& c : cases) Check(c);
}

TEST_F(FirebaseAnalyticModuleTest, EverySelectionReport) {
    const std::vector<Expect> cases = {
        Selection("ARCardMode", &M::AnalyticsSelectObjectARCardMode, "Stegosaurus", "armode_card", "stegosaurus"),
        Selection("ARCardModeAction", &M::AnalyticsSelectObjectARCardModeAction, "T Rex", "armode_card_action", "t_rex"),
        Selection("FunFacts", &M::AnalyticsSelectedObjectARCardModeFunFacts, "Triceratops", "armode_card_funfacts",
                  "triceratops"),
        Selection("Skeleton", &M::AnalyticsSelectedObjectARCardModeSkeleton, "Brachiosaurus", "armode_card_skeleton",
                  "brachiosaurus"),
        Selection("Drive", &M::AnalyticsSelectObjectARCardDrive, "Giganotosaurus", "armode_card_drive", "giganotosaurus"),
        Selection("LibraryMode", &M::AnalyticsSelectObjectLibraryMode, "dimorphodon", "library", "dimorphodon"),
    };
    for (const auto& c : cases) Check(c);
}

TEST_F(FirebaseAnalyticModuleTest, EveryScreenReport) {
    // These names are already in normal form, so the log line and the class carry the same text;
    // where the two differ is covered by the test of the three kinds.
    const std::vector<Expect> cases = {
        Screen("ARCardMode", &M::SelectedScreenARCardMode, "cardsc"),
        Screen("VRMode", &M::SelectedScreenVRMode, "vrsc_menu"),
        Screen("VR1", &M::SelectedScreenVR1, "vrsc_dimorphodon"),
        Screen("VR2", &M::SelectedScreenVR2, "vrsc_brachiosaurus"),
        Screen("VR3", &M::SelectedScreenVR3, "vrsc_giganotosaurus"),
        Screen("VR4", &M::SelectedScreenVR4, "vrsc_triceratops"),
        Screen("VR5", &M::SelectedScreenVR5, "vrsc_trex"),
        Screen("LibraryMode", &M::SelectedScreenLibraryMode, "librarysc"),
        Screen("PhotoBoothMode", &M::SelectedScreenPhotoBoothMode, "photoboothsc"),
        Screen("HoloMode", &M::SelectedScreenHoloMode, "holosc"),
    };
    for (const auto& c : cases) Check(c);
}

TEST_F(FirebaseAnalyticModuleTest, EveryMenuReport) {
    const std::vector<Expect> cases = {
        Menu("PrivacyPolicy", &M::SelectMenuPrivacyPolicy, "privacy_policy"),
        Menu("Record", &M::SelectMenuRecord, "record"),
        Menu("Capture", &M::SelectMenuCapture, "capture"),
        Menu("GetTheCard", &M::SelectMenuGetTheCard, "get_the_card"),
        Menu("ARVRMode", &M::SelectMenuARVRMode, "arvr_mode"),
        Menu("GetSupport", &M::SelectMenuGetSupport, "get_support"),
        Menu("Rotate", &M::SelectMenuRotate, "rotate_90"),
    };
    for (const auto& c : cases) Check(c);
}

TEST_F(FirebaseAnalyticModuleTest, TheScreenOfEachSceneByName) {
    const std::vector<std::pair<std::string, std::string>> scenes = {
        {"dino_ARVR_EasyAR", "cardsc"},       {"dino_vr_menu", "vrsc_menu"},
        {"dino_vr1", "vrsc_dimorphodon"},     {"dino_vr2", "vrsc_brachiosaurus"},
        {"dino_vr3", "vrsc_giganotosaurus"},  {"dino_vr4", "vrsc_triceratops"},
        {"dino_vr5", "vrsc_trex"},            {"dino_libs", "librarysc"},
        {"dino_photo", "photoboothsc"},       {"dino_holo", "holosc"},
    };
    // C++17 does not let a lambda capture a structured binding by name, so scene is copied into a
    // capture of its own.
    for (const auto& [scene, screen] : scenes)
        Check({scene, [scene = scene](M& m) { m.FirebaseSelectedScreenAnalytic(scene); }, "SelectedScreen - " + screen, "",
               "", "screen_view", screen});
}

TEST_F(FirebaseAnalyticModuleTest, AnyOtherSceneNameReportsNothingAndLogsNotFound) {
    // The loading scenes resemble known names but have no screen of their own, and "DINO_LIBS"
    // shows that the lookup respects case.
    for (const std::string scene : {"dino_loading_libs", "dino_loading_AR", "dino_loading_VR", "dino_splash", "DINO_LIBS", ""}) {
        SCOPED_TRACE(scene);
        log->Clear();
        Module().FirebaseSelectedScreenAnalytic(scene);
        EXPECT_EQ(log->Texts(), std::vector<std::string>{"FirebaseSelectedScreenAnalytic scene not found: " + scene});
    }
    // Checked once after the loop: nothing in it empties these lists, so a report from any of the
    // names would still be there.
    EXPECT_TRUE(service->screens.empty());
    EXPECT_TRUE(service->events.empty());
}

// A plain TEST, because Normalise is static and needs neither an engine nor a manager.
TEST(FirebaseAnalyticModuleNormalise, LowerCasesAndReplacesEveryBlank) {
    EXPECT_EQ(FirebaseAnalyticModule::Normalise("Tyrannosaurus Rex"), "tyrannosaurus_rex");
    // Leading, trailing and doubled blanks each become an underscore; nothing is trimmed or
    // merged.
    EXPECT_EQ(FirebaseAnalyticModule::Normalise(" Get  Support "), "_get__support_");
    EXPECT_EQ(FirebaseAnalyticModule::Normalise("rotate_90"), "rotate_90");
}

}  // namespace
