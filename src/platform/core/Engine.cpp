#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/ar/ArSession.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/PressInput.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiSystem.h"

namespace platform {
namespace {

Engine* gCurrent = nullptr;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double Clock::RealNow() const { return useWallClock ? WallSeconds() - wallStart : realTime; }

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(options) {
    previous_ = gCurrent;
    gCurrent = this;
    clock_.useWallClock = options.wallClock;
    clock_.wallStart = WallSeconds();
    routines_ = std::make_unique<RoutineScheduler>();
    scenes_ = std::make_unique<SceneManager>();
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<PhysicsWorld>();
    presses_ = std::make_unique<PressInput>();
    Log::SetFrameSource([] { return gCurrent ? gCurrent->clock_.frameCount : 0; });
    UiSystem::Install(*this);
    ArSession::Install(*this);
}

Engine::~Engine() {
    for (auto& fn : shutdown_) fn();
    routines_->StopEverything();
    scenes_->UnloadAll();
    FlushDestroyed();
    scenes_.reset();
    physics_.reset();
    routines_.reset();
    gCurrent = previous_;
    if (!gCurrent) Log::SetFrameSource(nullptr);
}

Engine& Engine::Current() {
    assert(gCurrent && "no engine");
    return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

float Engine::FrameTimeFor() const {
    if (options_.fixedFrameTime > 0) return options_.fixedFrameTime;
    if (clock_.targetFrameRate > 0) return 1.f / static_cast<float>(clock_.targetFrameRate);
    return 1.f / 60.f;
}

void Engine::Frame() { Frame(FrameTimeFor()); }

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested; ++i) Frame();
}

void Engine::Frame(float dt) {
    Engine* saved = gCurrent;
    gCurrent = this;
    dt = std::max(0.f, dt);
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.unscaledTime += dt;
    clock_.time += clock_.deltaTime;
    clock_.realTime += dt;
    SyncScheduler();

    input_->BeginFrame();                 // 1. input
    presses_->Update(*input_);            //    presses on colliders
    RunHooks(FrameStage::Input);
    RunPhysics();                         // 2. physics steps
    RunStarts();                          // 3. Start
    RunUpdates();                         // 4. Update
    RunInvokes();                         //    named delayed actions
    routines_->ResumeFrame();             // 5. routines
    RunHooks(FrameStage::AfterUpdate);
    RunHooks(FrameStage::Animate);        // 6. animation, tweens, audio
    RunLateUpdates();                     // 7. LateUpdate
    RunHooks(FrameStage::Layout);         //    UI layout
    RunHooks(FrameStage::Render);         // 8. rendering, then OnGUI
    RunGui();
    routines_->ResumeEndOfFrame();        // 9. end of frame
    RunHooks(FrameStage::EndOfFrame);
    FlushDestroyed();                     // 10. destruction and scene changes
    scenes_->ApplyPending();
    FlushDestroyed();
    input_->EndFrame();
    gCurrent = saved;
}

void Engine::RebuildUpdateLists() {
    updateList_.clear();
    lateUpdateList_.clear();
    fixedUpdateList_.clear();
    guiList_.clear();
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) {
            // Only started components: one not started yet comes in when it starts.
            if (!c->enabled_ || c->destroyed_ || !c->started_) continue;
            if (!c->noUpdate_) updateList_.push_back(c.get());
            if (!c->noLateUpdate_) lateUpdateList_.push_back(c.get());
            if (!c->noFixedUpdate_) fixedUpdateList_.push_back(c.get());
            if (!c->noGui_) guiList_.push_back(c.get());
        }
        for (auto& child : o.children()) walk(*child);
    };
    for (Scene* s : scenes_->AllScenes())
        for (auto& root : s->rootObjects()) walk(*root);
    updateListsDirty_ = false;
}

// The lists hold raw pointers: objects are freed only at the end of the frame, and every
// entry is checked again before it is called.
void Engine::SyncScheduler() {
    routines_->frame = clock_.frameCount;
    routines_->physicsStep = physicsSteps_;
    routines_->time = clock_.time;
    routines_->realTime = clock_.RealNow();
}

void Engine::RunUpdates() {
    RunList(updateList_, [](Component* c) { c->Update(); });
}

// Entries are only removed between stages, so the list is walked in place. While nothing
// changed since it was built every entry is known to be runnable; after a change each is
// checked again.


void Engine::RunLateUpdates() {
    RunList(lateUpdateList_, [](Component* c) { c->LateUpdate(); });
}

void Engine::RunPhysics() {
    physicsAccumulator_ += std::min(clock_.deltaTime, clock_.maximumDeltaTime);
    const double step = clock_.fixedDeltaTime;
    // A small tolerance so that equal frame and step lengths give one step a frame.
    while (physicsAccumulator_ + 1e-7 >= step) {
        physicsAccumulator_ -= step;
        clock_.fixedTime += step;
        RunList(fixedUpdateList_, [](Component* c) { c->FixedUpdate(); });
        physics_->Step();
        ++physicsSteps_;
        routines_->physicsStep = physicsSteps_;
        routines_->ResumePhysicsStep();
    }
}

void Engine::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

void Engine::RunStarts() {
    // Components enabled during a Start wait for the next frame.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        if (!c) continue;
        if (!c->isActiveAndEnabled()) {
            c->startQueued_ = false;  // queued again when it is next enabled
            continue;
        }
        c->DoStart();
    }
    if (!batch.empty()) MarkUpdateListsDirty();
}

void Engine::ForgetComponent(Component* c) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    // Only started components are in the lists. They are rebuilt on next use; erasing one by
    // one would cost a scan per freed component.
    if (c->started_) {
        for (auto* list : {&updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_}) list->clear();
        updateListsDirty_ = true;
    }
    for (auto& inv : invokes_)
        if (inv.target == c) inv.cancelled = true;
    for (auto& d : destroyQueue_)
        if (d.component == c) d.component = nullptr;
}

void Engine::ScheduleInvoke(Component* c, std::string method, float delay, float repeat) {
    invokes_.push_back(Invocation{c, std::move(method), clock_.time + std::max(0.f, delay), repeat});
}

bool Engine::IsInvoking(const Component* c, const std::string* method) const {
    for (const auto& inv : invokes_)
        if (!inv.cancelled && inv.target == c && (!method || inv.method == *method)) return true;
    return false;
}

void Engine::CancelInvoke(const Component* c, const std::string* method) {
    for (auto& inv : invokes_)
        if (inv.target == c && (!method || inv.method == *method)) inv.cancelled = true;
}

void Engine::RunInvokes() {
    const double now = clock_.time;
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || invokes_[i].at > now + 1e-5) continue;
        Invocation inv = invokes_[i];
        if (inv.repeat > 0) invokes_[i].at += inv.repeat;
        else invokes_[i].cancelled = true;
        inv.target->CallMethod(inv.method);  // may schedule or cancel others
    }
    std::erase_if(invokes_, [](const Invocation& inv) { return inv.cancelled; });
}

int Engine::AddHook(FrameStage stage, std::function<void()> fn) {
    hooks_.push_back(Hook{nextHook_, stage, std::move(fn)});
    return nextHook_++;
}

void Engine::RemoveHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::AtShutdown(std::function<void()> fn) { shutdown_.push_back(std::move(fn)); }

void Engine::RunHooks(FrameStage stage) {
    const auto hooks = hooks_;
    for (const auto& h : hooks)
        if (h.stage == stage) h.fn();
}

void Engine::RunGui() {
    if (updateListsDirty_) RebuildUpdateLists();
    std::vector<Component*> list;
    for (Component* c : guiList_)
        if (c->started_ && c->isActiveAndEnabled()) list.push_back(c);
    if (list.empty()) return;
    // Lower depth draws later, on top.
    std::stable_sort(list.begin(), list.end(), [](Component* a, Component* b) { return a->guiDepth > b->guiDepth; });
    Gui& gui = Gui::Current();
    gui.BeginFrame();
    for (Component* c : list) {
        if (!c->isActiveAndEnabled()) continue;
        gui.SetDepth(c->guiDepth);
        c->OnGUI(gui);
    }
    gui.EndFrame();
}

void Engine::QueueDestroy(SceneObject* o, float delay) {
    if (!o || o->destroying_) return;
    if (delay <= 0) o->destroying_ = true;
    destroyQueue_.push_back(PendingDestroy{o, nullptr, clock_.time + std::max(0.f, delay)});
}

void Engine::QueueDestroy(Component* c, float delay) {
    if (!c || c->destroyed_) return;
    destroyQueue_.push_back(PendingDestroy{nullptr, c, clock_.time + std::max(0.f, delay)});
}

void Engine::FlushDestroyed() {
    // Destroy callbacks may ask for more destruction; loop until the queue is empty.
    for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroyQueue_) (d.at <= clock_.time + 1e-5 ? due : later).push_back(d);
        destroyQueue_ = std::move(later);
        if (due.empty()) break;
        // Objects whose ancestor is also going are freed with it.
        std::vector<Ref<SceneObject>> objects;
        for (auto& d : due) {
            if (d.component) {
                d.component->destroyed_ = true;
                d.component->gameObject().DestroyComponentNow(d.component);
            } else if (d.object) {
                d.object->destroying_ = true;
                objects.emplace_back(d.object);
            }
        }
        // The topmost of the objects going; the others go with it.
        auto topmost = [](const Ref<SceneObject>& ref) -> SceneObject* {
            SceneObject* o = ref.get();
            if (!o) return nullptr;
            for (SceneObject* p = o->parent(); p; p = p->parent())
                if (p->destroying_) return nullptr;
            return o;
        };
        for (auto& ref : objects)
            if (SceneObject* o = topmost(ref)) o->RunDestroyCallbacks();
        for (auto& ref : objects) {
            SceneObject* o = topmost(ref);
            if (!o) continue;
            std::unique_ptr<SceneObject> owned;
            if (SceneObject* p = o->parent()) owned = p->DetachChild(o);
            else if (o->scene()) owned = o->scene()->RemoveRoot(o);
            owned.reset();
        }
        MarkUpdateListsDirty();
    }
}

// --- Time facade ---

float Time::deltaTime() { return Engine::Current().clock().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Current().clock().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(Engine::Current().clock().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().clock().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Current().clock().RealNow()); }
float Time::fixedDeltaTime() { return Engine::Current().clock().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) { Engine::Current().clock().fixedDeltaTime = std::clamp(s, 0.0001f, 1.f); }
float Time::fixedTime() { return static_cast<float>(Engine::Current().clock().fixedTime); }
float Time::timeScale() { return Engine::Current().clock().timeScale; }
void Time::SetTimeScale(float s) { Engine::Current().clock().timeScale = std::max(0.f, s); }
std::int64_t Time::frameCount() { return Engine::HasCurrent() ? Engine::Current().clock().frameCount : 0; }
int Time::targetFrameRate() { return Engine::Current().clock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().clock().targetFrameRate = fps <= 0 ? -1 : fps; }
float Time::maximumDeltaTime() { return Engine::Current().clock().maximumDeltaTime; }

}  // namespace platform

namespace platform {
bool Engine::IsRunnable(const Component* c) { return c->started_ && c->isActiveAndEnabled(); }
}  // namespace platform
