#pragma once
// The frame loop. One engine is current at a time; the static facades (Time, SceneManager,
// Input) read it. Order within a frame: see Engine::Frame. The engine owns input, physics and the
// component callbacks; every other module (UI, AR, animation, audio, rendering...) plugs its
// per-frame work in through AddHook, and the app's start-up decides which modules a run has.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/RoutineScheduler.h"

namespace platform {

class Component;
class SceneObject;
class Scene;
class SceneManager;
class Input;
class PhysicsWorld;
class PressInput;

struct Clock {
    double time = 0, unscaledTime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.f / 3.f;
    int targetFrameRate = -1;
    std::int64_t frameCount = 0;
    double realTime = 0;  // simulated real time (fixed-step runs)
    bool useWallClock = false;
    double wallStart = 0;
    double RealNow() const;
};

// Stages where engine modules plug into the frame, in the order Engine::Frame runs them: Input
// (after the engine's own input), AfterUpdate (after routines), Animate, Layout (after LateUpdate:
// UI rects settle before they are drawn), Render, Gui (the overlay, after rendering), EndOfFrame
// (after end-of-frame routines). Hooks of one stage run in the order they were added.
enum class FrameStage { Input, AfterUpdate, Animate, Render, Gui, EndOfFrame, Layout };

class Engine {
public:
    struct Options {
        // Frame time of fixed-step runs; 0 means 1/targetFrameRate (or 1/60 without a cap).
        float fixedFrameTime = 0;
        bool wallClock = false;  // real runs: measured frame times
    };

    Engine();
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame. With a fixed step, dt is the fixed frame time.
    void Frame();
    void Frame(float deltaTime);
    void RunFrames(int count);

    Clock& clock() { return clock_; }
    RoutineScheduler& routines() { return *routines_; }
    SceneManager& scenes() { return *scenes_; }
    Input& input() { return *input_; }
    PhysicsWorld& physics() { return *physics_; }
    PressInput& presses() { return *presses_; }
    std::int64_t physicsStepCount() const { return physicsSteps_; }

    // Engine modules hook into a stage; returns an id for RemoveHook.
    int AddHook(FrameStage stage, std::function<void()> fn);
    void RemoveHook(int id);
    // Called once when the engine goes away (modules release what they hold).
    void AtShutdown(std::function<void()> fn);
    // Started, active and enabled components that have OnGUI, for the module that runs the
    // overlay (in the order of the scenes' objects).
    std::vector<Component*> GuiComponents();

    // --- bookkeeping used by SceneObject / Component ---
    void QueueStart(Component* c);
    void MarkUpdateListsDirty() { updateListsDirty_ = true; }
    void QueueDestroy(SceneObject* o, float delay);
    void QueueDestroy(Component* c, float delay);
    void ForgetComponent(Component* c);
    void ScheduleInvoke(Component* c, std::string method, float delay, float repeat);
    bool IsInvoking(const Component* c, const std::string* method) const;
    void CancelInvoke(const Component* c, const std::string* method);

    float FrameTimeFor() const;
    bool quitRequested = false;

private:
    void RunPhysics();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunInvokes();
    void RunHooks(FrameStage stage);
    void FlushDestroyed();
    void FreeObjects(const std::vector<ObjectHandle>& due);
    void RebuildUpdateLists();
    void SyncScheduler();
    // Entries are only removed between stages, so the list is walked in place. While nothing
    // changed since it was built every entry is known to be runnable; after a change each is
    // checked again.
    template <class Call>
    void RunList(const std::vector<Component*>& list, Call call) {
        if (updateListsDirty_) RebuildUpdateLists();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (updateListsDirty_ && !IsRunnable(c)) continue;
            call(c);
        }
    }
    static bool IsRunnable(const Component* c);

    struct Hook { int id; FrameStage stage; std::function<void()> fn; };
    // Queued work holds handles: an entry whose target was freed resolves to null.
    struct Invocation {
        ObjectHandle target;
        std::string method;
        double at;
        float repeat;
        bool cancelled = false;
    };
    struct PendingDestroy {
        ObjectHandle object;
        ObjectHandle component;
        double at = 0;
    };

    Options options_;
    Clock clock_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<PressInput> presses_;
    std::vector<Hook> hooks_;
    int nextHook_ = 1;
    std::vector<std::function<void()>> shutdown_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updateList_, lateUpdateList_, fixedUpdateList_, guiList_;
    bool updateListsDirty_ = true;
    std::vector<Invocation> invokes_;
    std::vector<PendingDestroy> destroyQueue_;
    std::int64_t physicsSteps_ = 0;
    double physicsAccumulator_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace platform
