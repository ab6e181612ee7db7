// Skinned dinosaurs at 1280x720 headless: 20 of the app's models, each playing a clip of its own,
// with a full interface canvas, against the same 20 models drawn unskinned in their bind pose
// (same meshes, triangles and materials; no animation) and against clearing and reading back an
// empty frame, all in the same run. Then the animation step alone: 100 Animators on the app's
// controllers (the engine frame with nothing else to do), against the empty frame's clear and
// read-back as a yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "../common/RatioMain.h"
#include "RenderStage.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"

namespace {

using namespace render_bench;
namespace fs = std::filesystem;

const fs::path kResources = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources";
const char* const kClips[] = {"idle", "roar", "action", "walk", "a1", "a2"};

// The dinosaur models in name order (skeletons and the human figure left out).
std::vector<std::shared_ptr<Model>> LoadDinosaurs(std::size_t count) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kResources / "Models", ec)) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".glb" && stem != "human" && !stem.ends_with("_skeleton")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::shared_ptr<Model>> out;
    for (const fs::path& f : files) {
        if (out.size() == count) break;
        std::string error;
        if (auto m = ModelImporter::LoadFile(f.string(), error)) out.push_back(std::move(m));
        else std::fprintf(stderr, "%s\n", error.c_str());
    }
    return out;
}

// Each model about two units long, in a grid of 5 x 4 in front of the camera, facing it.
std::vector<SceneObject*> PlaceModels(const std::vector<std::shared_ptr<Model>>& models, int count) {
    std::vector<SceneObject*> roots;
    for (int i = 0; i < count && !models.empty(); ++i) {
        SceneObject* root = models[static_cast<std::size_t>(i) % models.size()]->Instantiate();
        root->transform().SetPosition(Vector3(static_cast<float>(i % 5) * 2.5f - 5, static_cast<float>(i / 5) * 1.6f - 1.5f, 0));
        root->transform().SetEulerAngles(Vector3(0, 150, 0));
        root->transform().SetLocalScale(Vector3(66, 66, 66));
        roots.push_back(root);
    }
    return roots;
}

// The same meshes as plain mesh renderers in their bind pose.
void Unskin(SceneObject& root) {
    for (SkinnedMeshRenderer* s : root.GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
        SceneObject& o = s->gameObject();
        auto mesh = s->sharedMesh;
        auto materials = s->sharedMaterials();
        s->SetEnabled(false);
        o.AddComponent<MeshFilter>()->mesh = mesh;
        o.AddComponent<MeshRenderer>()->SetSharedMaterials(materials);
    }
}

void AddSun() {
    SceneObject* sun = SceneObject::Create("Sun");
    sun->transform().SetEulerAngles(Vector3(50, -30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
}

void Report(benchmark::State& state, Stage& stage) {
    const RenderStats& s = stage.renderer->stats();
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["draw_calls"] = s.drawCalls;
    Text::widthOf = nullptr;
}

BENCHMARK(BM_ClearAndReadBackEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void Dinosaurs(benchmark::State& state, bool skinned, bool canvas) {
    Stage stage;
    if (!stage.renderer) {
        state.SkipWithError("no EGL device");
        return;
    }
    const auto models = LoadDinosaurs(20);
    if (models.empty()) {
        state.SkipWithError("no models under content/Resources/Models");
        return;
    }
    AddSun();
    int i = 0;
    for (SceneObject* root : PlaceModels(models, 20)) {
        if (skinned) {
            auto* anim = root->AddComponent<Animation>();
            anim->Play(kClips[i % 6]);
            anim->wrapMode = WrapMode::Loop;
        } else {
            Unskin(*root);
        }
        ++i;
    }
    if (canvas) stage.AddCanvas();
    stage.Frame();
    for (auto _ : state) stage.Frame();
    Report(state, stage);
}

void BM_SkinnedDinosaursAndCanvas(benchmark::State& state) { Dinosaurs(state, true, true); }
BENCHMARK(BM_SkinnedDinosaursAndCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_UnskinnedDinosaursAndCanvas(benchmark::State& state) { Dinosaurs(state, false, true); }
BENCHMARK(BM_UnskinnedDinosaursAndCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without the canvas, to see the models' own share.
void BM_SkinnedDinosaurs(benchmark::State& state) { Dinosaurs(state, true, false); }
BENCHMARK(BM_SkinnedDinosaurs)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_UnskinnedDinosaurs(benchmark::State& state) { Dinosaurs(state, false, false); }
BENCHMARK(BM_UnskinnedDinosaurs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The animation step without drawing: an engine frame with 100 models.
void Animators(benchmark::State& state, bool animated = true) {
    Engine engine{Engine::Options{1.f / 60.f}};
    UiSystem::Install(engine);
    ArSession::Install(engine);
    const auto models = LoadDinosaurs(20);
    if (models.empty()) {
        state.SkipWithError("no models under content/Resources/Models");
        return;
    }
    int i = 0, curves = 0;
    for (SceneObject* root : PlaceModels(models, 100)) {
        if (animated) {
            std::string error;
            auto* animator = root->AddComponent<Animator>();
            animator->controller = AnimatorController::LoadFile(
                (kResources / "Animators" / (models[static_cast<std::size_t>(i) % models.size()]->name() + ".controller.json")).string(),
                error);
            if (!animator->controller) {
                state.SkipWithError(error.c_str());
                return;
            }
            // A spread of states, some of them cross-fading.
            if (i % 3 == 1) animator->CrossFadeInFixedTime(kClips[i % 6], 0.5f, 0);
            else if (i % 3 == 2) animator->SetTrigger("jalan");
            for (const auto& c : animator->animationClips()) curves += static_cast<int>(c->curves.size());
        }
        ++i;
    }
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["curves_bound"] = curves;
}

void BM_EngineFrame100AnimatedModels(benchmark::State& state) { Animators(state, true); }
BENCHMARK(BM_EngineFrame100AnimatedModels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return kestrel_bench::RunWithRatios(
        argc, argv,
        {{"BM_SkinnedDinosaursAndCanvas/real_time", "BM_UnskinnedDinosaursAndCanvas/real_time", 1.5},
         {"BM_SkinnedDinosaursAndCanvas/real_time", "BM_ClearAndReadBackEmptyFrame/real_time", 4.0},
         {"BM_SkinnedDinosaurs/real_time", "BM_UnskinnedDinosaurs/real_time", 1.5},
         // The animation step of 100 controllers within a fifth of an empty frame's drawing.
         {"BM_EngineFrame100AnimatedModels/real_time", "BM_ClearAndReadBackEmptyFrame/real_time", 0.2}});
}
