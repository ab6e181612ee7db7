// Frame time of the real AR scene at 1280x720 headless, as the app runs it (all modules, the
// scene file, the camera picture behind, the interface): 4 dinosaurs on cards and a 20-card
// variant, against clearing and reading back an empty frame of the same size in the same run.
// The camera plays the desk pictures of content/cards/backgrounds (no cards in them, so only
// the scripted cards stand in the view); every frame is read back, so llvmpipe has finished it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../common/RatioMain.h"
#include "RenderStage.h"
#include "app/App.h"
#include "app/AppModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/CameraBackground.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderStats.h"
#include "platform/script/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

const char* const kCards[] = {"tyrannosaurus", "triceratops", "stegosaurus", "velociraptor", "brachiosaurus",
                              "spinosaurus", "ankylosaurus", "parasaurolophus", "allosaurus", "apatosaurus",
                              "baryonyx", "carnotaurus", "coelophysis", "dilophosaurus", "diplodocus",
                              "giganotosaurus", "iguanodon", "pachycephalosaurus", "protoceratops", "styracosaurus"};

// Cards facing the camera in a grid over the view (screen corners, origin bottom-left).
nlohmann::json CardsInView(int count) {
    nlohmann::json steps = nlohmann::json::array();
    const int cols = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const int rows = std::max(1, (count + cols - 1) / cols);
    const float cellW = 1280.f / cols, cellH = 720.f / rows, w = std::min(cellW, cellH) * 0.45f, h = w * 1.4f;
    for (int i = 0; i < count; ++i) {
        const float cx = cellW * (float(i % cols) + 0.5f), cy = cellH * (float(i / cols) + 0.5f);
        steps.push_back({{"card_found", kCards[i]},
                         {"corners", {{cx - w / 2, cy + h / 2}, {cx + w / 2, cy + h / 2}, {cx + w / 2, cy - h / 2}, {cx - w / 2, cy - h / 2}}}});
    }
    steps.push_back({{"wait_frames", 90}});  // the loading, the camera and the dinosaurs' entrance
    return steps;
}

struct ArStage {
    std::unique_ptr<platform::Engine> engine;
    platform::RenderSystem* renderer = nullptr;

    explicit ArStage(int cards) {
        const fs::path content = KESTREL_SOURCE_CONTENT_DIR;
        platform::FolderOptions folders;
        folders.contentDir = content;
        folders.dataDir = fs::temp_directory_path() / ("kestrel-bench-ar-" + std::to_string(getpid()));
        platform::Folders::Configure(folders);
        platform::Settings::Load();
        platform::Settings::SetOverride("camera", "images:" + (content / "cards" / "backgrounds").string());
        kestrel::RunOptions options;
        options.headless = true;
        platform::Engine::Options engineOptions;
        engineOptions.wallClock = false;
        engine = std::make_unique<platform::Engine>(engineOptions);
        kestrel::InstallModules(*engine, options);
        renderer = platform::RenderSystem::Current();
        if (!renderer || !engine->scenes().LoadIndex((content / "scenes").string())) {
            renderer = nullptr;
            return;
        }
        engine->scenes().LoadNow("dino_ARVR_EasyAR", platform::LoadSceneMode::Single);
        platform::ScriptRunner runner(*engine);
        runner.Load(CardsInView(cards));
        while (runner.BeforeFrame()) engine->Frame();
    }
    ~ArStage() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("kestrel-bench-ar-" + std::to_string(getpid())), ec);
    }

    void Frame() {
        engine->Frame();
        benchmark::DoNotOptimize(renderer->ReadPixels());
    }
};

using render_bench::BM_ClearAndReadBackEmptyFrame;
BENCHMARK(BM_ClearAndReadBackEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

enum Without { kNothing = 0, kInterface = 1, kCameraPicture = 2 };

void RunAr(benchmark::State& state, int cards, int without = kNothing) {
    ArStage stage(cards);
    if (!stage.renderer) {
        state.SkipWithError("no EGL device or no scene index");
        return;
    }
    // The parts left out, to see where the time goes.
    if (without & kInterface)
        if (platform::SceneObject* canvas = platform::SceneObject::Find("/Canvas")) canvas->SetActive(false);
    if (without & kCameraPicture)
        if (platform::SceneObject* cam = platform::SceneObject::Find("/ARCamera"))
            if (auto* bg = cam->GetComponent<platform::CameraBackground>()) bg->SetEnabled(false);
    stage.Frame();
    for (auto _ : state) stage.Frame();
    const platform::RenderStats& s = stage.renderer->stats();
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["glyphs"] = s.glyphs;
}

void BM_ArSceneFourDinosaurs(benchmark::State& state) { RunAr(state, 4); }
BENCHMARK(BM_ArSceneFourDinosaurs)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ArSceneTwentyDinosaurs(benchmark::State& state) { RunAr(state, 20); }
BENCHMARK(BM_ArSceneTwentyDinosaurs)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ArSceneFourDinosaursWithoutInterface(benchmark::State& state) { RunAr(state, 4, kInterface); }
BENCHMARK(BM_ArSceneFourDinosaursWithoutInterface)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ArSceneFourDinosaursWithoutCameraPicture(benchmark::State& state) { RunAr(state, 4, kCameraPicture); }
BENCHMARK(BM_ArSceneFourDinosaursWithoutCameraPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ArSceneNoDinosaurs(benchmark::State& state) { RunAr(state, 0); }
BENCHMARK(BM_ArSceneNoDinosaurs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Within four empty frames keeps the AR view at 30 frames a second wherever an empty 720p
    // frame takes under 8 ms.
    return kestrel_bench::RunWithRatios(argc, argv,
                                        {{"BM_ArSceneFourDinosaurs/real_time", "BM_ClearAndReadBackEmptyFrame/real_time", 4.0},
                                         {"BM_ArSceneTwentyDinosaurs/real_time", "BM_ClearAndReadBackEmptyFrame/real_time", 4.0}});
}
