/*
 * Runs the menu scene and its buttons in a real engine with fixed 0.05 s frames. The fixture
 * resets the static flags and stored preferences, loads the scene from the test fixtures and runs
 * one frame before the test body starts. Tests then call press handlers directly or queue input,
 * advance frames to let delays and animations pass, and look at scene objects by path. Two groups
 * build their own objects instead: the dinosaur tools and sub-menu, and the intro, which has a
 * helper struct.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "ar/EasyARImageTargetBehaviour.h"
#include "ar/ImageTargetDinoData.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Application.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "dino/btn_FFact.h"
#include "platform/animation/Animator.h"
#include "platform/core/Resources.h"
#include "platform/ui/Image.h"
#include "ui/Menus/bBackCtrlr.h"
#include "ui/Menus/btn_menu1.h"
#include "ui/Menus/mainTools.h"
#include "ui/btn_getCard.h"
#include "ui/btn_instruction.h"
#include "ui/btn_menu.h"
#include "support/SceneFixture.h"
#include "ui/exitApp.h"
#include "ui/tap_start.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/physics/BoxCollider.h"

namespace fs = std::filesystem;
using platform::SceneObject;

namespace {

// Set up during static initialisation, so the registration is done before the tests run. The
// pointer is kept just to have something to initialise, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const kRun = kestrel_test::RunFolders::Register(
    kestrel_test::RunFolderOptions("menus").ContentDir(KESTREL_SOURCE_CONTENT_DIR));

class MenuTest : public kestrel_test::SceneFixture {
protected:
    // Constructed after the SceneFixture base but before the constructor's body, so it exists when
    // the scene is loaded there.
    kestrel_test::AllTypes types;
    // Twenty frames make one second, which turns the frame counts below into times: Frames(8) is
    // 0.4 s. Being static, it can be handed to the base constructor.
    static constexpr float kFrame = 0.05f;
    MenuTest() : SceneFixture(kFrame) {
        // Preferences, opened URLs and the static flags outlive a test, so they are put back here,
        // before the scene loads. Resetting them after the load would be too late for components
        // that read them on their first frame.
        platform::Prefs::DeleteAll();
        platform::Application::ClearOpenedUrls();
        btn_menu::animate1 = btn_menu::animate2 = false;
        btn_instruction::awal = false;
        tap_start::shown = false;
        LoadIndex(std::string(KESTREL_TEST_FIXTURES) + "/scenes");
        engine.scenes().LoadNow("menu", platform::LoadSceneMode::Single);
        engine.Frame();
    }
    // Overrides set by a test would otherwise carry over into the next one.
    ~MenuTest() override { platform::Settings::ClearOverrides(); }
    SceneObject* At(const std::string& path) {
        SceneObject* o = ObjectAt(path);
        // A wrong path is reported here with its name, and the null pointer is still returned.
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T> T* Get(const std::string& path) { return At(path)->GetComponent<T>(); }
    // Each call takes one frame, so a press and its release are seen in separate frames.
    void Key(bool down) {
        engine.input().QueueKey(platform::KeyCode::Escape, down);
        engine.Frame();
    }
    float Blur() { return Get<platform::MeshRenderer>("/Menu")->material()->GetFloat("_BlurAmount"); }
};

TEST_F(MenuTest, TheMenuButtonFollowsThePressRuleAndASecondTapCancelsTheClosing) {
    auto* button = Get<btn_menu>("/MenuButton");
    // Starts fully blurred, so the check after opening can tell that the blur was really cleared.
    Get<platform::MeshRenderer>("/Menu")->material()->SetFloat("_BlurAmount", 1);
    button->OnPress();
    button->OnDragOff();
    button->OnRelease();
    EXPECT_FALSE(At("/Menu")->activeSelf()) << "dragged off before the release";

    // Hidden beforehand so that their return shows the opening sequence ran, not just that the
    // menu was activated.
    At("/Menu/Buttons")->SetActive(false);
    button->OnPress();
    button->OnRelease();
    EXPECT_TRUE(At("/Menu")->activeSelf());
    EXPECT_FALSE(At("/Instructions")->activeSelf()) << "the instructions close with the menu's opening";
    EXPECT_TRUE(btn_menu::animate1);
    Frames(10);
    EXPECT_TRUE(At("/Menu/Buttons")->activeSelf());
    EXPECT_LT(Blur(), 0.01f) << "opening clears the blur";

    button->OnPress();
    button->OnRelease();  // closing: hidden 0.2 s later
    EXPECT_TRUE(btn_menu::animate2);
    // One frame is 0.05 s into the 0.2 s delay: the buttons are already gone while the hiding of
    // the menu itself is pending.
    engine.Frame();
    EXPECT_FALSE(At("/Menu/Buttons")->activeSelf());
    button->OnPress();
    button->OnRelease();  // within 0.2 s: opens again
    // These 0.4 s reach well past the moment the first hide was due, so a hide that was not
    // cancelled would show up here.
    Frames(8);
    EXPECT_TRUE(At("/Menu")->activeSelf()) << "the pending hide was cancelled";
    EXPECT_TRUE(At("/Menu/Buttons")->activeSelf());

    button->OnPress();
    button->OnRelease();
    // The same wait without a second tap lets the hide happen.
    Frames(8);
    EXPECT_FALSE(At("/Menu")->activeSelf());
    EXPECT_GT(Blur(), 0.9f);
}

TEST_F(MenuTest, InstructionsShowOnlyAtTheFirstStartOfTheRun) {
    EXPECT_TRUE(At("/Instructions")->activeSelf());
    EXPECT_FALSE(At("/InstructionHolder")->activeSelf());
    // Loading the scene again makes new objects but leaves the static flags alone, which is what
    // makes this a second start in the same run.
    engine.scenes().LoadNow("menu", platform::LoadSceneMode::Single);
    engine.Frame();
    EXPECT_FALSE(At("/Instructions")->activeSelf()) << "the second start hides them";
    // The button is found as the holder's first child, not by name, so the scene has to keep it in
    // first place.
    auto* button = At("/InstructionHolder")->transform().GetChild(0)->gameObject().GetComponent<btn_instruction>();
    // The menu is opened first so that its closing can be seen.
    At("/Menu")->SetActive(true);
    button->OnPress();
    button->OnRelease();
    EXPECT_TRUE(At("/Instructions")->activeSelf());
    EXPECT_FALSE(At("/Menu")->activeSelf()) << "showing them closes the menu";
    EXPECT_TRUE(btn_menu::animate2);
}

TEST_F(MenuTest, BackAsksToExitATapClosesThePromptAndTheSecondPressQuits) {
    auto* prompt = Get<exitApp>("/Exit");
    Key(true);
    // The prompt opens on the press itself; the counter reaches 2 after the key is released.
    EXPECT_TRUE(prompt->openExitDialog);
    EXPECT_FALSE(At("/Info")->activeSelf());
    Key(false);
    EXPECT_EQ(prompt->exit, 2);
    // A tap anywhere: the invisible full-screen button closes the prompt.
    engine.input().QueueMouseMove(platform::Vector2(20, 20));
    // Button down and button up go into separate frames so that the tap is seen as a press
    // followed by a release.
    engine.input().QueueMouseButton(0, true);
    engine.Frame();
    engine.input().QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_FALSE(prompt->openExitDialog);
    // With the counter back at 0, the next Back press counts as a first one and opens the prompt
    // again.
    EXPECT_EQ(prompt->exit, 0);
    Key(true);
    Key(false);
    EXPECT_TRUE(prompt->openExitDialog) << "open again, not quitting";
    EXPECT_FALSE(engine.quitRequested);
    // The prompt is still open from the press before, so this one quits. The engine only raises a
    // flag, which lets the test carry on and check it.
    Key(true);
    Key(false);
    EXPECT_TRUE(engine.quitRequested);
    EXPECT_TRUE(log->Contains("Application quit"));
}

TEST_F(MenuTest, TheCardPageFollowsTheLanguage) {
    platform::Settings::SetOverride("cards.pageUrl", "https://cards.example/shop");
    // The Japanese address is expected exactly as set, while the general one gets "/dino.html"
    // added to it.
    platform::Settings::SetOverride("cards.japanUrl", "https://cards.example.jp/");
    struct Case {
        const char* lang;  // nullptr: no "lang" stored
        const char* page;
    };
    // Just "jpn" picks the Japanese page; a missing, blank or other language falls back to the
    // general one.
    const Case cases[] = {{"jpn", "https://cards.example.jp/"}, {nullptr, "https://cards.example/shop/dino.html"},
                          {"  ", "https://cards.example/shop/dino.html"}, {"eng", "https://cards.example/shop/dino.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(none)");
        // The scene is loaded anew in each round because getCard hides the Links panel, and the
        // check below must see it go from shown to hidden.
        engine.scenes().LoadNow("menu", platform::LoadSceneMode::Single);
        engine.Frame();
        // Emptied so that the comparison below expects exactly one opened address per round.
        platform::Application::ClearOpenedUrls();
        if (c.lang) platform::Prefs::SetString("lang", c.lang);
        else platform::Prefs::DeleteKey("lang");
        Get<btn_getCard>("/Links/GetCard")->getCard();
        Frames(2);
        EXPECT_EQ(platform::Application::openedUrls(), std::vector<std::string>{c.page});
        EXPECT_FALSE(At("/Links")->activeSelf()) << "the link's panel hides a frame later";
    }
    EXPECT_TRUE(log->Contains("getcard"));
    EXPECT_TRUE(log->Contains("Open URL"));
}

TEST_F(MenuTest, BackInAVRSceneAddsTheTargetSceneAndInTheHeadsetViewReplaces) {
    Key(true);
    Key(false);
    EXPECT_EQ(engine.scenes().sceneCount(), 2) << "added to the open scenes";
    auto* back = Get<bBackCtrlr>("/Back");
    // The fixture does not reset this flag. The call below clears it, which also leaves it false
    // for later tests.
    mainFeatures::onARVR = true;
    back->bBackARVR();
    engine.Frame();
    EXPECT_FALSE(mainFeatures::onARVR);
    // Two scenes were open after the Back key, so a count of 1 shows that the target replaced
    // them.
    EXPECT_EQ(engine.scenes().sceneCount(), 1);
    EXPECT_EQ(engine.scenes().GetActiveScene()->name(), "target");
}

TEST_F(MenuTest, RotateTwiceReturnsEveryDinosaurToItsDefaultPose) {
    auto* root = SceneObject::Create("Tools");
    auto* ctrl = root->AddComponent<EasyARImageTargetBehaviour>();
    auto* tools = root->AddComponent<mainTools>();
    std::vector<platform::Transform*> dinos;
    for (const char* n : {"a", "b"}) {
        auto* card = SceneObject::Create(n);
        auto* dino = SceneObject::Create(std::string(n) + "_dino");
        // The dinosaur hangs under its card, so the poses compared below are relative to the card.
        dino->transform().SetParent(&card->transform());
        auto* data = card->AddComponent<ImageTargetDinoData>();
        data->dinoObject = &dino->transform();
        // Puts the dinosaur into its default pose, the one the second bRotate has to bring back.
        data->ResetPosition();
        data->ResetRotation();
        tools->objs.emplace_back(data);
        dinos.push_back(&dino->transform());
    }
    tools->bRotate();
    EXPECT_TRUE(ctrl->isDinoObjectRotated);
    // The first rotation moves the dinosaur from 0.2 above the card's origin to 0.2 below it.
    for (auto* d : dinos) EXPECT_TRUE(platform::Vector3::Distance(d->localPosition(), platform::Vector3(0, -0.2f, 0)) < 1e-6f);
    tools->bRotate();
    EXPECT_FALSE(ctrl->isDinoObjectRotated);
    for (auto* d : dinos) {
        EXPECT_TRUE(platform::Vector3::Distance(d->localPosition(), platform::Vector3(0, 0.2f, 0)) < 1e-6f);
        // The angle is compared as 270, not as the equal turn of -90, because the distance is
        // taken between plain numbers.
        EXPECT_TRUE(platform::Vector3::Distance(d->localEulerAngles(), platform::Vector3(270, 0, 0)) < 1e-3f);
    }
    tools->bSwapCamera();
    EXPECT_TRUE(mainTools::fCam);
    EXPECT_TRUE(menuFrontCameraFlag) << "one flag, shared with the headset entry";
}

TEST_F(MenuTest, TheSubMenuButtonSlidesOpenClosingTheFunFactAndHidesAgain) {
    auto* panel = SceneObject::Create("Features");
    auto* animator = panel->AddComponent<platform::Animator>();
    animator->controller = platform::Resources::Load<platform::AnimatorController>("AR/Menu1.controller");
    // Stops the test here if the controller cannot be loaded, since the checks below depend on its
    // states.
    ASSERT_NE(animator->controller, nullptr);
    auto* fact = SceneObject::Create("FunFactPanel");
    auto* factButton = SceneObject::Create("FunFact");
    auto* image = factButton->AddComponent<platform::Image>();
    auto* ff = factButton->AddComponent<btn_FFact>();
    auto closed = std::make_shared<platform::Texture2D>(2, 2);
    // Two separate sprites over one texture: the check compares sprites, so the shared texture
    // does not blur the result.
    ff->yha = {platform::Sprite::Create(closed), platform::Sprite::Create(closed)};
    ff->ren = image;
    // Starts on the second picture so that the change to the first one can be seen.
    image->sprite = ff->yha[1];
    auto* button = SceneObject::Create("bFeatures")->AddComponent<btn_menu1>();
    button->anim = animator;
    button->PFFact = fact;
    button->bF = ff;
    // Lets the animator enter its starting state, which the next line requires to be the hidden
    // one.
    engine.Frame();
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("BTN_Menu1_Hde"));

    button->OnPress();
    button->OnDragOff();
    button->OnRelease();
    engine.Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("BTN_Menu1_Hde")) << "dragged off: nothing";

    button->OnPress();
    button->OnRelease();
    engine.Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("BTN_Menu1_Opn"));
    EXPECT_FALSE(fact->activeSelf());
    EXPECT_EQ(image->sprite, ff->yha[0]) << "the fun-fact button shows its closed picture";

    // Shown again by hand, because opening the sub-menu had just hidden it and the test wants to
    // see that hiding leaves it as it is.
    fact->SetActive(true);
    button->OnPress();
    button->OnRelease();
    engine.Frame();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("BTN_Menu1_Hde"));
    EXPECT_TRUE(fact->activeSelf()) << "hiding the sub-menu leaves the fun fact alone";
}

// The intro built as a scene has it: a root holding the orthographic camera, the full-view
// panel with the tap, the intro dinosaur and the intro menu.
struct Intro {
    SceneObject* root;
    tap_start* tap;
    platform::BoxCollider* panelBox;
    platform::BoxCollider* dinoBox;
    platform::Material* panel;
    SceneObject* menu;
    platform::Transform* dino;

    explicit Intro(const std::shared_ptr<platform::Material>& material) {
        root = SceneObject::Create("Intro");
        auto* camObj = SceneObject::Create("Cam");
        auto* cam = camObj->AddComponent<platform::Camera>();
        cam->orthographic = true;
        // This is half the height of the view, so the view is 5 units high, the h of the test
        // below.
        cam->orthographicSize = 2.5f;
        auto* bg = SceneObject::Create("BG");
        bg->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(material);
        panelBox = bg->AddComponent<platform::BoxCollider>();
        auto* dinoObj = SceneObject::Create("Dino");
        dinoBox = dinoObj->AddComponent<platform::BoxCollider>();
        // Off at the start so that the test can see the tap switch it on.
        dinoBox->SetEnabled(false);
        menu = SceneObject::Create("Menu");
        menu->SetActive(false);
        // With everything under one root, hiding the root hides the whole intro.
        for (SceneObject* o : {camObj, bg, dinoObj, menu}) o->transform().SetParent(&root->transform());
        dino = &dinoObj->transform();
        tap = bg->AddComponent<tap_start>();
        // The references are filled in after the component is added, so they must be complete
        // before the first engine frame.
        tap->cam = cam;
        tap->BG = &bg->transform();
        tap->dinoGeser = dino;
        tap->menu2 = &menu->transform();
        // Read back from the renderer, so the checks look at the material the panel really uses.
        // The raw pointer is good for as long as the renderer keeps that material.
        panel = bg->GetComponent<platform::MeshRenderer>()->material().get();
    }
};

TEST_F(MenuTest, TheIntroFillsTheViewTakesOneTapAndHidesSixSecondsLater) {
    Intro intro(std::make_shared<platform::Material>("Unlit/Transparent"));
    engine.Frame();
    const float h = 5, w = h * static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
    EXPECT_FLOAT_EQ(intro.tap->quadHeight, h);
    EXPECT_FLOAT_EQ(intro.tap->quadWidth, w);
    EXPECT_FLOAT_EQ(intro.tap->BG->localScale().x, w) << "the panel covers the whole view";
    // The camera sits at the origin and sees half a width to each side, so 0.6 of a width puts the
    // menu's centre past the right edge.
    EXPECT_FLOAT_EQ(intro.menu->transform().position().x, w * 0.6f) << "the menu waits off to the right";
    EXPECT_FALSE(intro.panel->HasProperty("_BlurAmount")) << "a plain panel is not made a blurred one";

    intro.tap->OnPress();
    Frames(5);
    EXPECT_FALSE(intro.tap->mblur) << "nothing until the release";
    // The release is read from the input and not from a handler, so a real button press and
    // release are queued.
    engine.input().QueueMouseButton(0, true);
    engine.Frame();
    engine.input().QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_TRUE(intro.tap->mblur);
    EXPECT_FALSE(intro.panelBox->enabled()) << "the first tap only";
    Frames(20);  // 1 s
    EXPECT_TRUE(intro.menu->activeSelf());
    EXPECT_TRUE(intro.dinoBox->enabled());
    EXPECT_LT(intro.dino->localPosition().x, -1.f);
    EXPECT_GT(intro.dino->localScale().x, 3.f);
    EXPECT_LT(intro.menu->transform().position().x, w * 0.4f) << "the menu slides in";
    EXPECT_TRUE(intro.root->activeSelf());
    // With the 20 frames before, 130 frames or 6.5 s have passed since the tap, half a second more
    // than the six seconds needed.
    Frames(110);  // 6.5 s after the tap
    EXPECT_FALSE(intro.root->activeSelf());
}

TEST_F(MenuTest, TheIntroBlursOnlyABlurredPanelAndShowsOncePerRun) {
    auto blurred = std::make_shared<platform::Material>("UI/Blur");
    // A value other than 0, so that the reset on the first frame is visible.
    blurred->SetFloat("_BlurAmount", 0.7f);
    Intro first(blurred);
    engine.Frame();
    EXPECT_FLOAT_EQ(first.panel->GetFloat("_BlurAmount"), 0) << "starts sharp";
    // Sets the flag a tap would set, to test the blur without going through the input; 40 frames
    // give it 2 s.
    first.tap->mblur = true;
    Frames(40);
    EXPECT_GT(first.panel->GetFloat("_BlurAmount"), 0.9f);

    // Built in the same test, so the fixture's reset of tap_start::shown does not come in between
    // and the first intro still counts.
    Intro second(std::make_shared<platform::Material>("Unlit/Transparent"));
    engine.Frame();
    EXPECT_FALSE(second.root->activeSelf()) << "a later start in the same run shows no intro";
}

}  // namespace
