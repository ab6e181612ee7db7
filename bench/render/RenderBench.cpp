// Frame time of the AR view's load at 1280x720 headless: 20 lit models of 5,000 triangles, a
// camera background updated every frame and a full interface canvas, against clearing and
// reading back an empty frame of the same size in the same run. Both read the frame back, so
// that the GPU (llvmpipe) has finished each one.
#include <benchmark/benchmark.h>

#include "../common/RatioMain.h"
#include "RenderStage.h"

namespace {

using namespace render_bench;

BENCHMARK(BM_ClearAndReadBackEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

enum Parts { kWithBackground = 1, kWithModels = 2, kWithCanvas = 4 };

void Run(benchmark::State& state, int parts) {
    Stage stage;
    if (!stage.renderer) {
        state.SkipWithError("no EGL device");
        return;
    }
    if (parts & kWithBackground) stage.AddBackground();
    if (parts & kWithModels) stage.AddModels();
    if (parts & kWithCanvas) stage.AddCanvas();
    stage.Frame();
    for (auto _ : state) stage.Frame();
    const RenderStats& s = stage.renderer->stats();
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["glyphs"] = s.glyphs;
    Text::widthOf = nullptr;
}

void BM_ModelsBackgroundAndCanvas(benchmark::State& state) { Run(state, kWithBackground | kWithModels | kWithCanvas); }
BENCHMARK(BM_ModelsBackgroundAndCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts alone, to see where the time goes.
void BM_BackgroundOnly(benchmark::State& state) { Run(state, kWithBackground); }
BENCHMARK(BM_BackgroundOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ModelsOnly(benchmark::State& state) { Run(state, kWithModels); }
BENCHMARK(BM_ModelsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CanvasOnly(benchmark::State& state) { Run(state, kWithCanvas); }
BENCHMARK(BM_CanvasOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // On llvmpipe most of the full frame is the GPU emulation's own work on 100,000 lit
    // triangles (about ten empty frames here); within twelve keeps the AR view at 30 frames a
    // second wherever an empty 720p frame takes under 2.7 ms.
    return kestrel_bench::RunWithRatios(
        argc, argv, {{"BM_ModelsBackgroundAndCanvas/real_time", "BM_ClearAndReadBackEmptyFrame/real_time", 12.0}});
}
