/*
 * Checks the camera's conversions between world, viewport and screen space, its matrices, its
 * pixel area, and which camera counts as the main one. Most tests place a camera through
 * MakeCamera, set its public fields, and compare results with values worked out by hand for a 1280
 * x 720 screen. Screen is shared by the whole process, so the fixture resets it around each test,
 * while the engine holding the scene objects is a member rebuilt for each one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {

constexpr float kTol = 1e-3f;

void ExpectNear(const Vector3& got, const Vector3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol) << got << " vs " << want;
    EXPECT_NEAR(got.y, want.y, tol) << got << " vs " << want;
    EXPECT_NEAR(got.z, want.z, tol) << got << " vs " << want;
}

class CameraTest : public ::testing::Test {
protected:
    // The expected numbers assume the 1280 x 720 screen that Reset gives; one test below changes
    // the resolution.
    void SetUp() override { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }

    // Returns a plain pointer to a component that belongs to its scene object; it must not be used
    // once that object is destroyed. The default tag makes the camera a candidate for
    // Camera::main.
    Camera* MakeCamera(const std::string& name, Vector3 position, Vector3 euler, const std::string& tag = "MainCamera") {
        SceneObject* o = SceneObject::Create(name);
        o->SetTag(tag);
        o->transform().SetPosition(position);
        o->transform().SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }

    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(CameraTest, PerspectiveMapsTheFrustumEdgesToTheViewportEdges) {
    Camera* cam = MakeCamera("cam", Vector3::zero, Vector3::zero);
    cam->fieldOfView = 60;
    const float aspect = 1280.f / 720.f;
    EXPECT_NEAR(cam->aspect(), aspect, 1e-5f);
    // Half the height visible at distance 10 under a 60 degree field of view: 10 * tan(30) is
    // about 5.77, and times the aspect of 1.78 gives a half width of about 10.26. At distance 20
    // the same point lies only half way to the edge, hence 0.5 + 0.25 = 0.75.
    const float halfHeight = 10.f * std::tan(30.f * Mathf::Deg2Rad);
    // Looking along +Z: right is +X, up is +Y, z is the distance in front.
    ExpectNear(cam->WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10});
    ExpectNear(cam->WorldToViewportPoint({halfHeight * aspect, halfHeight, 10}), {1, 1, 10});
    ExpectNear(cam->WorldToViewportPoint({-halfHeight * aspect, -halfHeight, 10}), {0, 0, 10});
    // Screen results are in pixels, so their rounding error is larger and the tolerance is wider.
    // The point is on the right edge at mid height: x = 1280, y = 720 / 2.
    ExpectNear(cam->WorldToScreenPoint({halfHeight * aspect, 0, 10}), {1280, 360, 10}, 0.05f);
    ExpectNear(cam->ScreenToWorldPoint({1280, 720, 10}), {halfHeight * aspect, halfHeight, 10});
    // Farther points converge on the centre.
    ExpectNear(cam->WorldToViewportPoint({halfHeight * aspect, halfHeight, 20}), {0.75f, 0.75f, 20});
}

TEST_F(CameraTest, OrthographicIgnoresDepth) {
    Camera* cam = MakeCamera("cam", {0, 0, -10}, Vector3::zero);
    cam->orthographic = true;
    cam->orthographicSize = 5;
    // orthographicSize is half the visible height, so the half width is 5 * 1.78, about 8.89.
    const float halfWidth = 5.f * 1280.f / 720.f;
    // The camera stands at z = -10, so the reported depth is z + 10 while x and y stay the same.
    for (float z : {-5.f, 0.f, 40.f}) {
        ExpectNear(cam->WorldToViewportPoint({halfWidth, 5, z}), {1, 1, z + 10});
        ExpectNear(cam->WorldToViewportPoint({-halfWidth, 0, z}), {0, 0.5f, z + 10});
    }
    // Screen y grows upwards from the bottom, so (0, 720) is the top left corner. Depth 3 in front
    // of z = -10 gives z = -7.
    ExpectNear(cam->ScreenToWorldPoint({0, 720, 3}), {-halfWidth, 5, -7});
    // An orthographic ray runs along the view direction from the near plane.
    const Ray ray = cam->ScreenPointToRay({1280, 0, 0});
    ExpectNear(ray.direction, Vector3::forward);
    ExpectNear(ray.origin, {halfWidth, -5, -10 + cam->nearClipPlane});
}

// Conversions there and back, for cameras in general poses, both projections.
TEST_F(CameraTest, ConversionsRoundTrip) {
    struct Case {
        bool orthographic;
        Vector3 position, euler;
        Rect rect;
    };
    // Mixes tilted and rolled poses with partial viewports, because an offset or scale missed in
    // one direction would cancel out for an upright camera filling the screen.
    const Case cases[] = {
        {false, {1, 2, -10}, {10, 30, 0}, Rect(0, 0, 1, 1)},
        {false, {-3, 0.5f, 4}, {-20, 200, 15}, Rect(0.25f, 0.1f, 0.5f, 0.6f)},
        {true, {0, 10, 0}, {90, 0, 0}, Rect(0, 0, 1, 1)},
        {true, {5, -2, 3}, {0, -45, 30}, Rect(0.5f, 0, 0.5f, 1)},
    };
    const Vector3 points[] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 1, 7}, {0.2f, 0.3f, -0.4f}};
    for (const Case& c : cases) {
        Camera* cam = MakeCamera("cam", c.position, c.euler);
        cam->orthographic = c.orthographic;
        cam->rect = c.rect;
        for (const Vector3& p : points) {
            const Vector3 view = cam->worldToCameraMatrix().MultiplyPoint3x4(p);
            if (view.z <= cam->nearClipPlane) continue;  // behind this camera
            const Vector3 viewport = cam->WorldToViewportPoint(p);
            // The z of a viewport point is the distance along the view direction in world units,
            // not a normalised depth. The inverse conversions need it to find the point again.
            EXPECT_NEAR(viewport.z, view.z, 1e-4f);
            ExpectNear(cam->ViewportToWorldPoint(viewport), p);
            const Vector3 screen = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(screen), p);
            ExpectNear(cam->ScreenToViewportPoint(screen), viewport);
            // The ray through the point's screen position passes through the point.
            const Ray ray = cam->ScreenPointToRay(screen);
            const Vector3 toPoint = p - ray.origin;
            // Holds only if the direction has unit length and aims at p. The error grows with the
            // distance, so the tolerance is doubled.
            ExpectNear(ray.direction * toPoint.magnitude(), toPoint, 2e-3f);
        }
        Destroy(&cam->gameObject());
        // Runs a frame so that the destruction is carried out before the next case makes its
        // camera.
        engine.Frame();
    }
}

TEST_F(CameraTest, ViewMatrixLooksAlongTheCameraForwardAndProjectionMatchesTheMathConvention) {
    Camera* cam = MakeCamera("cam", {1, 0, 0}, {0, 90, 0});  // turned to look along +X
    // The camera is at x = 1 and looks along +X, so a point at x = 6 is 5 straight ahead. View
    // space keeps +Z as forward.
    ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4({6, 0, 0}), {0, 0, 5});
    ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4({1, 0, -2}), {2, 0, 0});  // -Z world is to its right
    cam->gameObject().transform().SetLocalScale({3, 3, 3});  // a camera's scale does not change what it sees
    ExpectNear(cam->worldToCameraMatrix().MultiplyPoint3x4({6, 0, 0}), {0, 0, 5});
    cam->fieldOfView = 40;
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 50;
    EXPECT_EQ(cam->projectionMatrix(), Matrix4x4::Perspective(40, 1280.f / 720.f, 0.5f, 50));
    cam->orthographic = true;
    cam->orthographicSize = 2;
    const float a = 1280.f / 720.f;
    // The bounds follow from size 2 and the aspect: 2 up and down, and 2 * 1.78, about 3.56, to
    // each side.
    EXPECT_EQ(cam->projectionMatrix(), Matrix4x4::Ortho(-2 * a, 2 * a, -2, 2, 0.5f, 50));
}

TEST_F(CameraTest, ViewportRectAndTargetTextureSetPixelsAndAspect) {
    Camera* cam = MakeCamera("cam", Vector3::zero, Vector3::zero);
    cam->rect = Rect(0.5f, 0, 0.5f, 1);  // right half of the screen
    EXPECT_EQ(cam->pixelRect(), Rect(640, 0, 640, 720));
    EXPECT_NEAR(cam->aspect(), 640.f / 720.f, 1e-6f);
    // A point straight ahead lands in the middle of the camera's own area and not of the screen:
    // 640 + 640 / 2 = 960.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {960, 360, 5}, 0.01f);
    ExpectNear(cam->ScreenToViewportPoint({640, 720, 1}), {0, 1, 1});

    // Across, the rect runs from -0.5 to 1.5 and is cut to 0 to 1. Upwards it runs from 0.5 to 2.5
    // and is cut to 0.5 to 1, which leaves 360 pixels starting at y = 360.
    cam->rect = Rect(-0.5f, 0.5f, 2, 2);  // clamped to the screen
    EXPECT_EQ(cam->pixelRect(), Rect(0, 360, 1280, 360));

    cam->rect = Rect(0, 0, 1, 1);
    // With a target texture, the texture's size replaces the screen's: 512 / 256 gives an aspect
    // of 2.
    cam->targetTexture = std::make_shared<RenderTexture>(512, 256);
    EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 512, 256));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    // An explicit aspect wins over the computed one until ResetAspect. Without that reset, the
    // check after the resolution change would still read 0.5.
    cam->SetAspect(0.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    cam->ResetAspect();
    cam->targetTexture = nullptr;
    Screen::SetResolution(720, 1280);
    EXPECT_NEAR(cam->aspect(), 720.f / 1280.f, 1e-6f);
    EXPECT_EQ(cam->pixelWidth(), 720);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = MakeCamera("ui", Vector3::zero, Vector3::zero, "Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera("first", Vector3::zero, Vector3::zero);
    Camera* second = MakeCamera("second", Vector3::zero, Vector3::zero);
    EXPECT_EQ(Camera::main(), first);
    // The list holds every enabled camera whatever its tag, in the order they were enabled.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{ui, first, second}));

    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);  // enabled again: now after `second`
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the object takes its camera off the list just as disabling the component does,
    // leaving ui and first.
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCamerasCount(), 2);

    Destroy(&first->gameObject());
    engine.Frame();
    // Of the two cameras left, ui lacks the tag and second is inactive, so there is no main
    // camera.
    EXPECT_EQ(Camera::main(), nullptr);
    second->gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), second);
}

TEST_F(CameraTest, SceneFilesSetCameraFieldsByName) {
    const auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
        "orthographic": true, "orthographicSize": 3.5, "fieldOfView": 45, "nearClipPlane": 0.1,
        "farClipPlane": 200, "depth": -1, "clearFlags": 2, "backgroundColor": "#102030",
        "cullingMask": 5, "rect": [0, 0, 0.5, 1]}}]}]})");
    // Fields are matched by their JSON names and converted to the member's type: the number 2
    // becomes an enum value, a hex string a colour, and four numbers a Rect in the order x, y,
    // width, height.
    engine.scenes().LoadFromJson("cams", scene, LoadSceneMode::Single);
    Camera* cam = Camera::main();
    // Stops here when the scene produced no tagged camera, since every check below dereferences
    // it.
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3.5f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 200);
    EXPECT_FLOAT_EQ(cam->depth, -1);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The second pair of hex digits is green: 0x20 is 32, and 32 / 255 is about 0.125.
    EXPECT_NEAR(cam->backgroundColor.g, 0x20 / 255.f, 1e-6f);
    EXPECT_EQ(cam->cullingMask, 5);
    EXPECT_EQ(cam->rect, Rect(0, 0, 0.5f, 1));
}

}  // namespace
