#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/core/MainThread.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/PressInput.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"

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
    Log::SetFrame(0);
    MainThread::SetCurrentThread();
}

Engine::~Engine() {
    // Objects go first: their OnDestroy may still call the modules released below.
    routines_->StopEverything();
    scenes_->UnloadAll();
    FlushDestroyed();
    for (auto& fn : shutdown_) fn();
    scenes_.reset();
    physics_.reset();
    routines_.reset();
    gCurrent = previous_;
    Log::SetFrame(gCurrent ? gCurrent->clock_.frameCount : 0);
    if (!gCurrent) MainThread::DropPosted();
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
    Log::SetFrame(clock_.frameCount);
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.unscaledTime += dt;
    clock_.time += clock_.deltaTime;
    clock_.realTime += dt;
    SyncScheduler();

    MainThread::RunPosted();              // 1. work handed over by other threads
    input_->BeginFrame();                 //    input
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
    RunHooks(FrameStage::Gui);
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

// Called from ~Component: whatever still names it lets go (queued entries hold handles and
// resolve to null by themselves).
void Engine::ForgetComponent(Component* c) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    // Only started components are in the lists. They are rebuilt on next use; erasing one by
    // one would cost a scan per freed component.
    if (c->started_) {
        for (auto* list : {&updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_}) list->clear();
        updateListsDirty_ = true;
    }
    for (auto& inv : invokes_)
        if (inv.target == c->handle()) inv.cancelled = true;
    if (routines_) routines_->StopAll(c);
}

namespace {

template <class T>
T* ResolveAs(ObjectHandle h) {
    return dynamic_cast<T*>(Object::Resolve(h));
}

}  // namespace

void Engine::ScheduleInvoke(Component* c, std::string method, float delay, float repeat) {
    invokes_.push_back(Invocation{c->handle(), std::move(method), clock_.time + std::max(0.f, delay), repeat});
}

bool Engine::IsInvoking(const Component* c, const std::string* method) const {
    for (const auto& inv : invokes_)
        if (!inv.cancelled && inv.target == c->handle() && (!method || inv.method == *method)) return true;
    return false;
}

void Engine::CancelInvoke(const Component* c, const std::string* method) {
    for (auto& inv : invokes_)
        if (inv.target == c->handle() && (!method || inv.method == *method)) inv.cancelled = true;
}

void Engine::RunInvokes() {
    const double now = clock_.time;
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || invokes_[i].at > now + 1e-5) continue;
        Invocation inv = invokes_[i];
        if (inv.repeat > 0) invokes_[i].at += inv.repeat;
        else invokes_[i].cancelled = true;
        Component* target = ResolveAs<Component>(inv.target);
        if (!target || target->destroyed_) {
            invokes_[i].cancelled = true;
            continue;
        }
        target->CallMethod(inv.method);  // may schedule or cancel others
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

std::vector<Component*> Engine::GuiComponents() {
    if (updateListsDirty_) RebuildUpdateLists();
    std::vector<Component*> list;
    for (Component* c : guiList_)
        if (c->started_ && c->isActiveAndEnabled()) list.push_back(c);
    return list;
}

// The first Destroy without delay marks at once, so that later calls (and Destroy of anything
// below) see it; a delayed one marks when it falls due.
void Engine::QueueDestroy(SceneObject* o, float delay) {
    if (!o || o->destroying_) return;
    if (delay <= 0) o->destroying_ = true;
    destroyQueue_.push_back(PendingDestroy{o->handle(), {}, clock_.time + std::max(0.f, delay)});
}

void Engine::QueueDestroy(Component* c, float delay) {
    if (!c || c->destroyed_ || c->destroying_) return;
    if (c->owner_ && c->owner_->destroying_) return;  // goes with its object
    if (delay <= 0) c->destroying_ = true;
    destroyQueue_.push_back(PendingDestroy{{}, c->handle(), clock_.time + std::max(0.f, delay)});
}

namespace {

// True when an ancestor is going too: the object goes with it.
bool GoesWithAncestor(const SceneObject& o) {
    for (SceneObject* p = o.parent(); p; p = p->parent())
        if (p->IsDestroying()) return true;
    return false;
}

}  // namespace

void Engine::FlushDestroyed() {
    // Destroy callbacks may ask for more destruction; loop until nothing more is due.
    for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroyQueue_) (d.at <= clock_.time + 1e-5 ? due : later).push_back(d);
        destroyQueue_ = std::move(later);
        if (due.empty()) break;
        std::vector<ObjectHandle> objects;
        for (auto& d : due) {
            if (d.component) {
                Component* c = ResolveAs<Component>(d.component);
                if (!c || c->destroyed_) continue;
                if (c->owner_->IsDestroying()) continue;  // its object takes it along
                c->gameObject().DestroyComponentNow(c);
            } else if (SceneObject* o = ResolveAs<SceneObject>(d.object)) {
                o->destroying_ = true;
                objects.push_back(d.object);
            }
        }
        FreeObjects(objects);
        MarkUpdateListsDirty();
    }
}

// Callbacks of every topmost object first (OnDestroy may still look at the others), then the
// objects are freed; their children go with them.
void Engine::FreeObjects(const std::vector<ObjectHandle>& due) {
    std::vector<ObjectHandle> tops;
    for (ObjectHandle h : due) {
        SceneObject* o = ResolveAs<SceneObject>(h);
        if (!o || GoesWithAncestor(*o)) continue;
        tops.push_back(h);
        o->RunDestroyCallbacks();
    }
    for (ObjectHandle h : tops) {
        SceneObject* o = ResolveAs<SceneObject>(h);
        if (!o) continue;
        std::unique_ptr<SceneObject> owned;
        if (SceneObject* p = o->parent()) owned = p->DetachChild(o);
        else if (o->scene()) owned = o->scene()->RemoveRoot(o);
        owned.reset();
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
