/*
 * Exercises the library's menu button, the choice of a dinosaur and the list and viewer pages on a
 * running scene engine. The fixture builds a button and a panel, each with a two-state animator;
 * btn_libs fires triggers on both, and States reads back where they ended. A chosen dinosaur is
 * handed on through the preferences "c_dino" and "cv", so the tests check those rather than return
 * values.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LibraryTest.h"
#include "library/LibraryContentManager.h"
#include "library/SwipeControl.h"
#include "library/btn_libs.h"
#include "library/btn_setLib.h"
#include "library/mainLibs.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"

namespace {
using platform::Prefs;
using platform::SceneObject;

// Two states, "In" and "Out", reached from anywhere by the two triggers given.
std::shared_ptr<platform::AnimatorController> Slider(const char* in, const char* out) {
    // nlohmann::json turns a brace list into an object when each element is a pair starting with a
    // string, and otherwise into an array, so the brace depth matters here. "In" is the default
    // state, and a duration of 0 leaves no blend to wait for.
    const nlohmann::json j = {
        {"parameters", {{{"name", in}, {"type", "trigger"}}, {{"name", out}, {"type", "trigger"}}}},
        {"layers", {{{"name", "Base Layer"}, {"default", "In"},
                     {"states", {{{"name", "In"}}, {{"name", "Out"}}}},
                     {"anyState", {{{"to", "In"}, {"conditions", {{{"param", in}, {"mode", "if"}}}}, {"duration", 0}},
                                   {{"to", "Out"}, {"conditions", {{{"param", out}, {"mode", "if"}}}}, {"duration", 0}}}},
                     {"transitions", nlohmann::json::array()}}}}};
    std::string error;
    auto c = platform::AnimatorController::FromJson(j, "slide", error);
    EXPECT_TRUE(c) << error;
    return c;
}

class LibraryMenuTest : public library_test::SceneTest {
protected:
    // The button is wired while inactive and switched on last, so btn_libs starts with its
    // animator and animMenuLib already in place.
    LibraryMenuTest() {
        auto* button = SceneObject::Create("LibButton");
        button->SetActive(false);
        own = button->AddComponent<platform::Animator>();
        own->controller = Slider("in", "out");
        menu = button->AddComponent<btn_libs>();
        auto* panel = SceneObject::Create("LibPanel");
        panelAnim = panel->AddComponent<platform::Animator>();
        panelAnim->controller = Slider("putin", "putout");
        menu->animMenuLib = panelAnim;
        button->SetActive(true);
        Frames(1);
    }
    ~LibraryMenuTest() override {
        if (auto* m = LibraryContentManager::Instance.get()) platform::Destroy(&m->gameObject());
        engine.Frame();
    }
    // Runs two frames first so that pending triggers are taken up before the states are read; the
    // result is the button's state, a slash and the panel's state.
    std::string States() {
        Frames(2);
        auto name = [](platform::Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name; };
        return name(own) + "/" + name(panelAnim);
    }
    platform::Animator *own = nullptr, *panelAnim = nullptr;
    btn_libs* menu = nullptr;
};

TEST_F(LibraryMenuTest, TheMenuSlidesOutAndInAndClosingAClosedMenuDoesNothing) {
    EXPECT_EQ(menu->anim.get(), own) << "its own object's controller";
    menu->geserKah();
    EXPECT_EQ(States(), "In/In") << "closed: no trigger";
    EXPECT_FALSE(own->GetBool("in"));
    menu->geser();
    EXPECT_TRUE(menu->mncul);
    EXPECT_EQ(States(), "In/In") << "shown: the triggers in and putin";
    menu->geser();
    EXPECT_FALSE(menu->mncul);
    EXPECT_EQ(States(), "Out/Out");
    menu->geser();
    menu->geserKah();
    EXPECT_FALSE(menu->mncul);
    EXPECT_EQ(States(), "Out/Out");
}

TEST_F(LibraryMenuTest, ChoosingADinosaurStoresItAndOpensTheLibrary) {
    // The menu button must outlive the scene change it is used across.
    platform::DontDestroyOnLoad(&menu->gameObject());
    engine.scenes().LoadScene("other");  // a menu of tyrannosaurus, kamuysaurus ("edu"), triceratops
    Frames(2);
    LibraryContentManager* library = LibraryContentManager::Instance.get();
    ASSERT_NE(library, nullptr);
    SceneObject* root = library->libMenuRoot.get();
    struct Case {
        const char* button;
        int cv;
    };
    // English with no card type hides kamuysaurus, so activeDinos is tyrannosaurus 0, triceratops
    // 1. No frame runs inside the loop, which keeps the buttons under root alive while they are
    // used.
    for (const Case c : {Case{"triceratops", 1}, Case{"kamuysaurus", -1}}) {
        SCOPED_TRACE(c.button);
        menu->bLibs(root->FindChild(c.button));
        EXPECT_EQ(Prefs::GetString("c_dino"), c.button);
        EXPECT_EQ(Prefs::GetInt("cv"), c.cv) << "a hidden button has no index";
    }
    auto* foreign = SceneObject::Create("velociraptor");
    menu->bLibs(foreign);
    EXPECT_EQ(Prefs::GetInt("cv"), -1);
    foreign->AddComponent<btn_setLib>()->onClick();
    EXPECT_EQ(Prefs::GetString("c_dino"), "velociraptor");
    Frames(1);
    EXPECT_EQ(ActiveScene(), "dino_loading_libs");
    menu = nullptr;
}

TEST_F(LibraryMenuTest, TheLibraryPagesOpenOnlyOnAnItemOfTheRow) {
    auto* listPage = SceneObject::Create("List");
    auto* viewerPage = SceneObject::Create("Viewer");
    auto* row = SceneObject::Create("Row");
    auto* swipe = row->AddComponent<SwipeControl>();
    swipe->skipAutoSetup = true;
    swipe->maxValue = 4;
    auto* pages = SceneObject::Create("Libs")->AddComponent<mainLibs>();
    pages->listPage = listPage;
    pages->viewerPage = viewerPage;
    pages->swipe = swipe;
    Frames(1);
    EXPECT_TRUE(listPage->activeSelf());
    EXPECT_FALSE(viewerPage->activeSelf());
    EXPECT_FALSE(swipe->allowInput) << "no swiping under the list";
    // Both values lie just outside 0 to maxValue (4); the refusal must come before "cv" is written
    // or a page is switched.
    for (int bad : {-1, 5}) pages->OpenItem(bad);
    EXPECT_FALSE(viewerPage->activeSelf());
    EXPECT_FALSE(Prefs::HasKey("cv"));
    pages->OpenItem(4);
    EXPECT_EQ(Prefs::GetInt("cv"), 4);
    EXPECT_TRUE(viewerPage->activeSelf());
    EXPECT_TRUE(swipe->allowInput);
    // Step wraps within 0 to maxValue: 4 + 1 gives 0, 0 - 1 gives 4, and then 4 - 1 gives 3.
    const std::vector<std::pair<int, int>> steps = {{+1, 0}, {-1, 4}, {-1, 3}};
    for (const auto& [dir, expected] : steps) {
        pages->Step(dir);
        EXPECT_EQ(Prefs::GetInt("cv"), expected);
    }
    pages->ShowList();
    EXPECT_TRUE(listPage->activeSelf());
}

}  // namespace
