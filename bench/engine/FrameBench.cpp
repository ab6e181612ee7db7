// Per-frame cost of the engine loop: 10,000 components with an empty Update and 1,000
// routines waiting a frame, against a plain loop of virtual calls over the same objects.
#include <benchmark/benchmark.h>

#include "../common/RatioMain.h"

#include <memory>
#include <vector>

#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr int kComponents = 10000;
constexpr int kRoutines = 1000;

struct Empty : platform::Component {
    void Update() override { benchmark::ClobberMemory(); }
};

platform::Routine Waiting(int* counter) {
    for (;;) {
        co_await platform::NextFrame();
        ++*counter;
    }
}

struct World {
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    std::vector<Empty*> components;
    int ticks = 0;
    World() {
        // The modules every app run has, so that the frame is the app's.
        platform::UiSystem::Install(engine);
        platform::ArSession::Install(engine);
        // 100 objects with 100 components each: a flat but realistic hierarchy.
        for (int o = 0; o < kComponents / 100; ++o) {
            platform::SceneObject* obj = platform::SceneObject::Create("o");
            for (int c = 0; c < 100; ++c) components.push_back(obj->AddComponent<Empty>());
        }
        for (int r = 0; r < kRoutines; ++r) components[r]->StartRoutine(Waiting(&ticks));
        engine.Frame();  // Start runs, lists are built
    }
};

void BM_EngineFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) world.engine.Frame();
    state.counters["routine_resumes"] = benchmark::Counter(world.ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    World world;
    std::vector<platform::Component*> same(world.components.begin(), world.components.end());
    for (auto _ : state)
        for (platform::Component* c : same) c->Update();
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return kestrel_bench::RunWithRatios(argc, argv, {{"BM_EngineFrame", "BM_PlainVirtualLoop", 2.0}});
}
