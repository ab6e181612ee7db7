/*
 * Gives pixel tests an engine that draws off screen, with shorthands for building a scene and
 * comparing colours. A test creates its objects, then calls Frame, which steps the engine once and
 * returns the picture; Keep saves what the renderer holds, so it comes after a Frame. Where no EGL
 * device can be created the test is skipped and the renderer stays null, so a derived SetUp must
 * check IsSkipped before it goes on. The screen size and render settings are global, and SetUp
 * gives them known values for each test.
 */
#pragma once
// A headless engine with the renderer on a small screen, and helpers to build fixture scenes
// and look at pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace render_test {

using namespace platform;

// Each channel is compared on its own, so all three may be off by the full tolerance at once.
// Alpha is ignored and must be checked separately where it matters.
inline bool Near(Color32 a, Color32 b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The same colour, give or take a few steps (for EXPECT_PRED2).
inline bool Same(Color32 a, Color32 b) { return Near(a, b); }

inline std::string Text(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        Screen::SetResolution(kWidth, kHeight);
        RenderSettings::Reset();
        std::string error;
        renderer = RenderSystem::InstallHeadless(engine, &error);
        // The skip returns from this SetUp only; a derived one that called it carries on.
        if (!renderer) GTEST_SKIP() << "no EGL device can be created: " << error;
    }
    void TearDown() override { Screen::Reset(); }

    // Runs a frame and reads it back.
    std::shared_ptr<Texture2D> Frame() {
        // A null picture fails the test through EXPECT, and the texture returned in its place lets
        // callers dereference the result without a check.
        engine.Frame();
        auto t = renderer->ReadPixels();
        EXPECT_TRUE(t);
        return t ? t : std::make_shared<Texture2D>(kWidth, kHeight);
    }

    // Writes the frame where KESTREL_RENDER_TEST_OUT points (to look at it), if set.
    void Keep(const std::string& name) {
        if (const char* dir = std::getenv("KESTREL_RENDER_TEST_OUT")) renderer->SavePng(std::string(dir) + "/" + name + ".png");
    }

    Camera* MakeCamera(const std::string& name, Vector3 position, Color background, bool orthographic = false) {
        SceneObject* o = SceneObject::Create(name);
        o->SetTag("MainCamera");
        // The rotation is left alone, so the camera looks along +z and sees what has a larger z
        // than its own.
        o->transform().SetPosition(position);
        auto* cam = o->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        cam->orthographic = orthographic;
        return cam;
    }

    // The default shader takes no light, so the colour given here can be compared directly with
    // the pixels.
    static std::shared_ptr<Material> Flat(Color c, const std::string& shader = "Unlit/Color") {
        auto m = std::make_shared<Material>(shader);
        m->SetColor(c);
        return m;
    }

    SceneObject* MakeMesh(const std::string& name, std::shared_ptr<Mesh> mesh, Vector3 position, Vector3 scale,
                          std::shared_ptr<Material> material) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        return o;
    }

    Canvas* MakeOverlayCanvas(const std::string& name = "Canvas") {
        SceneObject* o = CreateUiObject(name);
        return o->AddComponent<Canvas>();
    }

    // A UI element of `size` whose centre sits at `centre` (screen pixels) on a root overlay canvas.
    static SceneObject* MakeElement(Canvas& canvas, const std::string& name, Vector2 centre, Vector2 size) {
        SceneObject* o = CreateUiObject(name, &canvas.transform());
        // The cast is unchecked and relies on CreateUiObject giving its objects a RectTransform.
        auto* rt = static_cast<RectTransform*>(&o->transform());
        // With both anchors on the canvas's lower left corner, the position counts from there and
        // the size delta is the whole size. Centre (40, 60) with size (64, 64) covers x 8..72, y
        // 28..92.
        rt->SetAnchorMin(Vector2(0, 0));
        rt->SetAnchorMax(Vector2(0, 0));
        rt->SetAnchoredPosition(centre);
        rt->SetSizeDelta(size);
        return o;
    }

    // Declared before the modules, which are built on it and so must be destroyed first.
    Engine engine{Engine::Options{1.f / 60.f}};
    kestrel_test::Modules modules{engine};
    RenderSystem* renderer = nullptr;
};

}  // namespace render_test
