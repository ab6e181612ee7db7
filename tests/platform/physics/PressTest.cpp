#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Input.h"
#include "platform/input/PressInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

// A collider button with the usual armed flag: press arms, drag off disarms, release acts
// only when armed.
class ArmedButton : public Component {
public:
    std::vector<std::string> calls;
    bool prsd = false;
    int acted = 0;
    void OnPress() override {
        calls.push_back("press");
        prsd = true;
    }
    void OnDragOff() override {
        calls.push_back("dragoff");
        prsd = false;
    }
    void OnRelease() override {
        calls.push_back("release");
        if (!prsd) return;
        prsd = false;
        ++acted;
    }
};

class PressTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        button = MakeButton("Button", {0, 0, 0});
    }
    void TearDown() override { PressInput::isOverUi = nullptr; }

    ArmedButton* MakeButton(const std::string& name, Vector3 position) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        o->AddComponent<BoxCollider>()->size = Vector3(2, 2, 0.2f);
        return o->AddComponent<ArmedButton>();
    }

    void Down(Vector2 p) {
        engine.input().QueueMouseMove(p);
        engine.input().QueueMouseButton(0, true);
        engine.Frame();
    }
    void Move(Vector2 p) {
        engine.input().QueueMouseMove(p);
        engine.Frame();
    }
    void Up(Vector2 p) {
        engine.input().QueueMouseMove(p);
        engine.input().QueueMouseButton(0, false);
        engine.Frame();
    }

    const Vector2 kOn{640, 360};  // the screen centre looks at the button
    const Vector2 kOff{40, 40};
    Engine engine{Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
    Camera* camera = nullptr;
    ArmedButton* button = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(PressTest, PressAndReleaseActs) {
    Down(kOn);
    EXPECT_EQ(engine.presses().pressed(), &button->gameObject());
    Move(kOn + Vector2(20, 0));  // still on the button
    Up(kOn);
    EXPECT_EQ(button->calls, (Calls{"press", "release"}));
    EXPECT_EQ(button->acted, 1);
    EXPECT_EQ(engine.presses().pressed(), nullptr);
}

TEST_F(PressTest, DragOffAndBackThenReleaseDoesNothing) {
    Down(kOn);
    Move(kOff);
    Move(kOff + Vector2(5, 5));  // once per leaving, not per frame off
    Move(kOn);
    Up(kOn);
    EXPECT_EQ(button->calls, (Calls{"press", "dragoff", "release"}));
    EXPECT_EQ(button->acted, 0);
}

TEST_F(PressTest, ReleaseElsewhereStillReachesThePressedObject) {
    ArmedButton* other = MakeButton("Other", {5, 0, 0});
    const Vector2 onOther = Vector2(camera->WorldToScreenPoint({5, 0, 0}));
    Down(kOn);
    Move(onOther);
    Up(onOther);
    EXPECT_EQ(button->calls, (Calls{"press", "dragoff", "release"}));
    EXPECT_TRUE(other->calls.empty()) << "a release without a press on the same object reaches nothing";

    // Moved off and let go in the same frame: the drag off comes first, so nothing acts.
    button->calls.clear();
    Down(kOn);
    Up(kOff);
    EXPECT_EQ(button->calls, (Calls{"press", "dragoff", "release"}));
    EXPECT_EQ(button->acted, 0);
}

TEST_F(PressTest, PressAndReleaseInOneFrame) {
    engine.input().QueueMouseMove(kOn);
    engine.input().QueueMouseButton(0, true);
    engine.input().QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(button->calls, (Calls{"press", "release"}));
    EXPECT_EQ(button->acted, 1);
}

TEST_F(PressTest, PointerOverInterfacePressesNothing) {
    std::vector<Vector2> asked;
    PressInput::isOverUi = [&asked](Vector2 p) {
        asked.push_back(p);
        return true;
    };
    Down(kOn);
    Up(kOn);
    EXPECT_TRUE(button->calls.empty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], kOn);
    PressInput::isOverUi = [](Vector2) { return false; };
    Down(kOn);
    Up(kOn);
    EXPECT_EQ(button->acted, 1);
}

// Without a hook of its own, any raycast target of the UI under the pointer blocks the press.
TEST_F(PressTest, AnImageOverTheButtonTakesThePointer) {
    auto* canvas = CreateUiObject("Canvas")->AddComponent<Canvas>();
    SceneObject* panel = CreateUiObject("Panel", &canvas->transform());
    static_cast<RectTransform&>(panel->transform()).SetSizeDelta({200, 200});  // centred on the screen
    panel->AddComponent<Image>();
    engine.Frame();
    Down(kOn);
    Up(kOn);
    EXPECT_TRUE(button->calls.empty());
    panel->SetActive(false);
    Down(kOn);
    Up(kOn);
    EXPECT_EQ(button->acted, 1);
}

TEST_F(PressTest, TouchesPressToo) {
    engine.input().QueueTouch(3, TouchPhase::Began, kOn);
    engine.Frame();
    engine.input().QueueTouch(4, TouchPhase::Began, kOff);  // a second finger changes nothing
    engine.input().QueueTouch(3, TouchPhase::Moved, kOff);
    engine.Frame();
    engine.input().QueueTouch(3, TouchPhase::Moved, kOn);
    engine.Frame();
    engine.input().QueueTouch(3, TouchPhase::Ended, kOn);
    engine.Frame();
    EXPECT_EQ(button->calls, (Calls{"press", "dragoff", "release"}));
    engine.input().QueueTouch(4, TouchPhase::Ended, kOff);
    engine.input().QueueTouch(5, TouchPhase::Began, kOn);
    engine.Frame();
    engine.input().QueueTouch(5, TouchPhase::Ended, kOn);
    engine.Frame();
    EXPECT_EQ(button->acted, 1);
}

TEST_F(PressTest, TheNearestSolidColliderIsPressed) {
    ArmedButton* front = MakeButton("Front", {0, 0, -2});
    SceneObject* zone = SceneObject::Create("Zone");
    zone->transform().SetPosition({0, 0, -5});
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = Vector3(4, 4, 1);
    box->isTrigger = true;
    auto* zoneLog = zone->AddComponent<ArmedButton>();
    Down(kOn);
    Up(kOn);
    EXPECT_EQ(front->acted, 1);
    EXPECT_TRUE(button->calls.empty());
    EXPECT_TRUE(zoneLog->calls.empty()) << "trigger volumes are not pressed";

    // Off the camera's part of the screen nothing is pressed.
    camera->rect = Rect(0.5f, 0, 0.5f, 1);
    Down(Vector2(100, 360));
    Up(Vector2(100, 360));
    EXPECT_EQ(front->calls.size(), 2u);
}

TEST_F(PressTest, PressedObjectGoingAwayEndsThePressQuietly) {
    Down(kOn);
    button->gameObject().SetActive(false);
    Up(kOn);
    EXPECT_EQ(button->calls, (Calls{"press"}));
    button->gameObject().SetActive(true);
    Down(kOn);
    Destroy(&button->gameObject());
    engine.Frame();
    Up(kOn);
    EXPECT_EQ(engine.presses().pressed(), nullptr);
}

// An interface camera drawn over the main one (a layer of its own, the main camera leaving that
// layer out) presses what it draws, first; each camera presses only the layers it draws.
TEST_F(PressTest, AnInterfaceCameraPressesTheButtonsItDraws) {
    constexpr int kUi = 5;
    camera->cullingMask = ~(1 << kUi);
    SceneObject* uiCam = SceneObject::Create("UICamera");
    uiCam->transform().SetPosition({100, 0, -10});  // somewhere else: its points differ from the main camera's
    auto* ui = uiCam->AddComponent<Camera>();
    ui->depth = 1;
    ui->cullingMask = 1 << kUi;
    ui->fieldOfView = 30;
    ArmedButton* overlay = MakeButton("Overlay", {103, 0, 0});
    overlay->gameObject().layer = kUi;
    ArmedButton* inFront = MakeButton("InFront", {0, 0, -5});  // in front of the main button, on the interface layer
    inFront->gameObject().layer = kUi;

    const Vector2 onOverlay = Vector2(ui->WorldToScreenPoint({103, 0, 0}));
    const auto scripted = ScriptRunner::screenPointOf(overlay->gameObject());
    ASSERT_TRUE(scripted.has_value());
    EXPECT_NEAR(scripted->x, onOverlay.x, 0.01f) << "a scripted press aims through the camera that draws it";
    EXPECT_NEAR(scripted->y, onOverlay.y, 0.01f);

    const struct {
        Vector2 at;
        bool uiOn;
        ArmedButton* expected;
    } cases[] = {
        {onOverlay, true, overlay},  // drawn by the interface camera only
        {kOn, true, button},         // the main camera does not see the interface layer in front of it
        {onOverlay, false, nullptr}, // the interface camera off: nothing draws the overlay
    };
    for (const auto& c : cases) {
        ui->SetEnabled(c.uiOn);
        for (ArmedButton* b : {button, overlay, inFront}) b->acted = 0;
        Down(c.at);
        Up(c.at);
        for (ArmedButton* b : {button, overlay, inFront})
            EXPECT_EQ(b->acted, b == c.expected ? 1 : 0) << b->gameObject().name() << " at " << c.at.x << "," << c.at.y;
    }

    // A camera drawing into a texture presses nothing, even in front.
    ui->SetEnabled(true);
    ui->targetTexture = std::make_shared<RenderTexture>(64, 64);
    overlay->acted = 0;
    Down(onOverlay);
    Up(onOverlay);
    EXPECT_EQ(overlay->acted, 0);
}

// Scripted runs press objects by path: the point is their collider's centre on the screen.
TEST_F(PressTest, ScriptStepsPressObjectsByPath) {
    SceneObject* cube = SceneObject::Create("Cube");
    cube->transform().SetPosition({3, 1, 0});
    cube->AddComponent<MeshFilter>()->mesh = Mesh::CreateCube();
    cube->AddComponent<MeshRenderer>();
    ASSERT_TRUE(ScriptRunner::screenPointOf);
    const auto p = ScriptRunner::screenPointOf(button->gameObject());
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 640, 0.01f);
    EXPECT_NEAR(p->y, 360, 0.01f);
    const auto c = ScriptRunner::screenPointOf(*cube);  // no collider: the renderer's bounds
    ASSERT_TRUE(c.has_value());
    const Vector3 want = camera->WorldToScreenPoint({3, 1, 0});
    EXPECT_NEAR(c->x, want.x, 0.01f);
    EXPECT_NEAR(c->y, want.y, 0.01f);
    SceneObject* behind = SceneObject::Create("Behind");
    behind->transform().SetPosition({0, 0, -20});
    behind->AddComponent<BoxCollider>();
    EXPECT_FALSE(ScriptRunner::screenPointOf(*behind).has_value());
    EXPECT_FALSE(ScriptRunner::screenPointOf(camera->gameObject()).has_value());

    ScriptRunner runner(engine);
    runner.Load(nlohmann::json::parse(R"([
      {"press": "/Button"}, {"drag": [10, 10]}, {"drag": "/Button"}, {"release": "/Button"},
      {"press": "/Button"}, {"release": "/Button"}])"));
    for (int guard = 0; guard < 100 && runner.BeforeFrame(); ++guard) engine.Frame();
    EXPECT_EQ(button->calls, (Calls{"press", "dragoff", "release", "press", "release"}));
    EXPECT_EQ(button->acted, 1);
}

}  // namespace
