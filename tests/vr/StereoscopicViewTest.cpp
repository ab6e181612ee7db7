/*
 * Builds a camera, a canvas and two eye images, then switches the side-by-side view on and off and
 * checks where the camera draws. Switched on, the camera renders to a texture half as wide as the
 * canvas, which the eye images show; switched off, it draws to the screen again. The view can
 * activate as soon as its object does, so its fields and the settings have to be filled in before
 * that.
 */
#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "vr/StereoscopicView.h"

using namespace platform;

namespace {

class StereoscopicViewTest : public ::testing::Test {
protected:
    StereoscopicViewTest() {
        // Set before the canvas exists; the frame at the end then gives the canvas these 1280 by
        // 720.
        Screen::SetResolution(1280, 720);
        SceneObject* camObject = SceneObject::Create("Main Camera");
        // MakeView sets no camera: this tag makes it the main camera, the one the view falls back
        // on.
        camObject->SetTag("MainCamera");
        camera = camObject->AddComponent<Camera>();
        canvas = CreateUiObject("Canvas");
        canvas->AddComponent<Canvas>();
        holder = CreateUiObject("Stereo", &canvas->transform());
        left = Eye("Left");
        right = Eye("Right");
        engine.Frame();  // the canvas takes the screen's size
    }
    // Overrides are not tied to the fixture's engine; an eye separation left behind would give
    // later tests a second camera.
    ~StereoscopicViewTest() override { Settings::ClearOverrides(); }

    RawImage* Eye(const char* name) {
        return CreateUiObject(name, &holder->transform())->AddComponent<RawImage>();
    }

    StereoscopicView* MakeView(bool onStart) {
        SceneObject* o = SceneObject::Create("StereoscopicView");
        // Inactive while the fields are filled, so that Awake, which may activate the view, finds
        // them set.
        o->SetActive(false);
        auto* v = o->AddComponent<StereoscopicView>();
        v->_isActivateOnStart = onStart;
        v->_canvas = static_cast<RectTransform*>(&canvas->transform());
        v->_stereoscopicView = holder;
        v->_leftEye = left;
        v->_rightEye = right;
        o->SetActive(true);  // Awake
        return v;
    }

    Engine engine{Engine::Options{0.125f}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    ScopedLogCapture log;
    Camera* camera = nullptr;
    SceneObject *canvas = nullptr, *holder = nullptr;
    RawImage *left = nullptr, *right = nullptr;
};

TEST_F(StereoscopicViewTest, ActivatedItShowsTheCameraInTwoHalves) {
    StereoscopicView* v = MakeView(true);
    EXPECT_EQ(v->_camera.get(), camera) << "the main camera by default";
    EXPECT_TRUE(log->Contains("Canvas Width: 1280"));
    for (RawImage* eye : {left, right}) {
        EXPECT_TRUE(eye->enabled());
        // Half of 1280 wide, full height.
        EXPECT_TRUE(eye->rectTransform()->sizeDelta() == Vector2(640, 720));
        EXPECT_EQ(eye->texture, v->_renderTexture) << "both eyes show the same picture";
    }
    ASSERT_TRUE(v->_renderTexture);
    EXPECT_EQ(v->_renderTexture->width(), 640);
    EXPECT_EQ(v->_renderTexture->height(), 720);
    EXPECT_EQ(camera->targetTexture, v->_renderTexture);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_EQ(v->rightEyeCamera(), nullptr);
}

TEST_F(StereoscopicViewTest, DeactivatedTheCameraDrawsToTheScreenAgain) {
    StereoscopicView* v = MakeView(true);
    v->DeactivateStereoscopicView();
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_EQ(camera->targetTexture, nullptr);
    EXPECT_FALSE(left->enabled());
    EXPECT_FALSE(right->enabled());

    // The first view has logged its width already; only after clearing can the check below speak
    // for the second view.
    log->Clear();
    MakeView(false);  // a view that does not start active leaves the camera on the screen
    EXPECT_EQ(camera->targetTexture, nullptr);
    EXPECT_FALSE(log->Contains("Canvas Width: 1280"));
}

TEST_F(StereoscopicViewTest, TheLayoutFollowsTheCanvasWhenActivatedAgain) {
    StereoscopicView* v = MakeView(true);
    Screen::SetResolution(1920, 1080);
    // The canvas follows the new screen size in this frame, and activating the view again measures
    // it anew: 1920 / 2 = 960.
    engine.Frame();
    v->ActivateStereoscopicView();
    EXPECT_TRUE(log->Contains("Canvas Width: 1920"));
    EXPECT_TRUE(left->rectTransform()->sizeDelta() == Vector2(960, 1080));
    EXPECT_EQ(v->_renderTexture->width(), 960);
    EXPECT_EQ(v->_renderTexture->height(), 1080);
}

TEST_F(StereoscopicViewTest, EyesApartGiveTheRightEyeACameraOfItsOwn) {
    // Has to come before MakeView, which activates the view at once.
    Settings::SetOverride("vr.eyeSeparation", "0.064");
    StereoscopicView* v = MakeView(true);
    Camera* r = v->rightEyeCamera();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->transform().parent(), &camera->transform());
    // The main camera stays where it is as the left eye, and the whole distance goes to the right
    // one.
    EXPECT_TRUE(r->transform().localPosition() == Vector3(0.064f, 0, 0));
    ASSERT_TRUE(r->targetTexture);
    EXPECT_NE(r->targetTexture, v->_renderTexture);
    EXPECT_EQ(right->texture, r->targetTexture);
    EXPECT_EQ(left->texture, v->_renderTexture);
    EXPECT_EQ(r->targetTexture->width(), 640);
    v->DeactivateStereoscopicView();
    EXPECT_FALSE(r->enabled());
}

}  // namespace
