/*
 * Builds a headless scene that a benchmark loads with the parts it wants and then times frame by
 * frame. A Stage starts with an engine, a renderer and one camera, and the Add methods put further
 * load on that same scene. Frame() moves the camera picture on if there is one, runs the engine
 * and reads the pixels back. The caller has to test renderer after construction, because Frame()
 * uses it unchecked. The baseline benchmark times the same Stage with nothing added.
 */
#pragma once
// The AR view's load at 1280x720 headless, piece by piece, for the render benchmarks: a camera,
// a camera background updated every frame, 20 lit models of 5,000 triangles, a full interface
// canvas. Frame() reads the frame back, so that the GPU (llvmpipe) has finished each one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/render/CameraBackground.h"
#include "platform/render/RenderSystem.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace render_bench {

using namespace platform;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kModels = 20;
constexpr int kCameraWidth = 640;
constexpr int kCameraHeight = 480;

struct Stage {
    Engine engine{Engine::Options{1.f / 60.f}};
    RenderSystem* renderer = nullptr;
    CameraBackground* background = nullptr;
    // Two pictures that AddBackground fills and NextCameraFrame alternates; they stay empty in a
    // Stage without a background.
    std::vector<std::uint8_t> cameraFrames[2];
    int tick = 0;

    Stage() {
        UiSystem::Install(engine);
        ArSession::Install(engine);
        Screen::SetResolution(kWidth, kHeight);
        std::string error;
        renderer = RenderSystem::InstallHeadless(engine, &error);
        // A failure leaves renderer null and construction goes on, so that the benchmark can skip
        // itself with an error.
        if (!renderer) std::fprintf(stderr, "no renderer: %s\n", error.c_str());
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // Twelve units in front of the plane z = 0, where AddModels places its grid.
        cam->transform().SetPosition(Vector3(0, 2, -12));
        cam->transform().SetEulerAngles(Vector3(8, 0, 0));
        auto* c = cam->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color::black;
        cameraCamera = cam;
    }

    void AddBackground() {
        background = cameraCamera->AddComponent<CameraBackground>();
        for (int f = 0; f < 2; ++f) {
            cameraFrames[f].resize(static_cast<std::size_t>(kCameraWidth) * kCameraHeight * 3);
            // The 91 added for the second picture makes every byte differ between the two: byte 40
            // is 280 & 255 = 24 in the first and 371 & 255 = 115 in the second.
            for (std::size_t i = 0; i < cameraFrames[f].size(); ++i) cameraFrames[f][i] = static_cast<std::uint8_t>((i * 7 + f * 91) & 0xFF);
        }
        NextCameraFrame();
    }

    // A new picture each frame, as a webcam gives.
    void NextCameraFrame() {
        // Counting before indexing shows picture 1 first, then 0, then 1 again. background must be
        // set, so AddBackground comes first.
        ++tick;
        background->SetFrame(cameraFrames[tick % 2].data(), kCameraWidth, kCameraHeight, 0, PixelLayout::Bgr24);
    }

    void AddModels() {
        SceneObject* sun = SceneObject::Create("Sun");
        sun->transform().SetEulerAngles(Vector3(50, -30, 0));
        sun->AddComponent<Light>()->type = LightType::Directional;
        // One mesh serves all the models, while each gets a material of its own for its colour.
        auto mesh = Mesh::CreateSphere(50, 51);  // 5,000 triangles
        for (int i = 0; i < kModels; ++i) {
            SceneObject* o = SceneObject::Create("Model " + std::to_string(i));
            // Five columns and four rows: model 7 has column 2 and row 1, so it stands at x = 2 *
            // 2.5 - 5 = 0 and y = 1.6 - 1 = 0.6.
            o->transform().SetPosition(Vector3(static_cast<float>(i % 5) * 2.5f - 5, static_cast<float>(i / 5) * 1.6f - 1, 0));
            o->transform().SetLocalScale(Vector3(1.5f, 1.5f, 1.5f));
            o->AddComponent<MeshFilter>()->mesh = mesh;
            auto material = std::make_shared<Material>("Standard");
            material->SetColor(Color::HSVToRGB(static_cast<float>(i) / kModels, 0.6f, 0.9f));
            o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        }
    }

    // A menu screen's worth: a top bar, a column of buttons with labels, a masked list of
    // twenty rows with pictures and text, a caption.
    void AddCanvas() {
        // This hook is static and outlives the Stage, so the benchmark that adds a canvas resets
        // it afterwards. It captures nothing and ignores the font style.
        Text::widthOf = [](std::string_view s, float size, FontStyle) { return TextMeasure::Default().Width(s, size); };
        SceneObject* root = CreateUiObject("Canvas");
        root->AddComponent<Canvas>();
        // Both anchors sit at the parent's lower left corner, so positions count from there and
        // not from the screen. The cast relies on CreateUiObject giving the object a
        // RectTransform.
        auto element = [](Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
            SceneObject* o = CreateUiObject(name, parent);
            auto* rt = static_cast<RectTransform*>(&o->transform());
            rt->SetAnchorMin(Vector2(0, 0));
            rt->SetAnchorMax(Vector2(0, 0));
            rt->SetAnchoredPosition(pos);
            rt->SetSizeDelta(size);
            return o;
        };
        auto label = [&](Transform* parent, const std::string& text, Vector2 pos, Vector2 size, int fontSize) {
            auto* t = element(parent, "Label", pos, size)->AddComponent<Text>();
            t->text = text;
            t->fontSize = fontSize;
            t->alignment = TextAnchor::MiddleCenter;
        };
        element(&root->transform(), "Bar", Vector2(640, 690), Vector2(1280, 60))->AddComponent<Image>()->color =
            Color(0, 0, 0, 0.6f);
        label(&root->transform(), "Dinosaur cards", Vector2(640, 690), Vector2(600, 60), 36);
        for (int i = 0; i < 6; ++i) {
            SceneObject* b = element(&root->transform(), "Button", Vector2(100, 600 - i * 90.f), Vector2(160, 70));
            b->AddComponent<Image>()->color = Color(0.2f, 0.4f, 0.8f, 0.9f);
            // (80, 35) is half of the button's 160x70, which centres the label on it.
            label(&b->transform(), "Button " + std::to_string(i), Vector2(80, 35), Vector2(160, 70), 20);
        }
        SceneObject* list = element(&root->transform(), "List", Vector2(1100, 360), Vector2(300, 560));
        list->AddComponent<Image>()->color = Color(1, 1, 1, 0.2f);
        list->AddComponent<Mask>();
        for (int i = 0; i < 20; ++i) {
            // Rows step down by 60 from y = 540, so row 9 is at 0 and row 10 at -60, under the
            // list's lower edge. The later rows thus give the mask something to cut off.
            SceneObject* row = element(&list->transform(), "Row", Vector2(150, 540 - i * 60.f), Vector2(290, 56));
            row->AddComponent<Image>()->color = Color(0.9f, 0.9f, 0.9f, 0.8f);
            element(&row->transform(), "Icon", Vector2(30, 28), Vector2(48, 48))->AddComponent<Image>()->color = Color::green;
            auto* t = element(&row->transform(), "Name", Vector2(170, 28), Vector2(220, 50))->AddComponent<Text>();
            t->text = "Tyrannosaurus " + std::to_string(i);
            t->fontSize = 18;
            t->color = Color::black;
        }
        auto* caption = element(&root->transform(), "Caption", Vector2(640, 60), Vector2(800, 80))->AddComponent<Text>();
        caption->text = "Point the camera at a card to bring its dinosaur to life. Tap it to make it roar.";
        caption->fontSize = 24;
        caption->alignment = TextAnchor::MiddleCenter;
    }

    void Frame() {
        // The new picture goes in before the engine runs, so its cost falls within the timed
        // frame.
        if (background) NextCameraFrame();
        engine.Frame();
        benchmark::DoNotOptimize(renderer->ReadPixels());
    }

    // The object that holds the camera, kept so that AddBackground can attach its component to it.
    SceneObject* cameraCamera = nullptr;
};

// The baseline of every render benchmark: clearing and reading back an empty frame.
inline void BM_ClearAndReadBackEmptyFrame(benchmark::State& state) {
    // Inline because it is defined in a header. Each benchmark program registers it and names it
    // as the baseline in its ratio pairs; after a rename, a pair with the old name would drop out
    // of the table without a message.
    Stage stage;
    if (!stage.renderer) {
        state.SkipWithError("no EGL device");
        return;
    }
    // One frame outside the loop keeps first-frame work out of the timing, as the loaded
    // benchmarks do.
    stage.Frame();
    for (auto _ : state) stage.Frame();
}

}  // namespace render_bench
