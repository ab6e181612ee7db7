/*
 * Drives C++20 coroutines as tasks that live across frames. Start moves a routine's frame into a
 * RoutineTask and runs it to its first suspension, where an await records in the task what it
 * waits for; the three Resume passes later compare that record with the scheduler's counters and
 * clocks and resume the innermost frame. A nested routine shares its caller's task, with control
 * passing inward on the await and back out at its end. Frames are destroyed in Finish, while list
 * entries are erased separately in Compact, which the passes hold off through depth_ as they walk
 * the list by index.
 */
#include "platform/core/Routine.h"

#include <exception>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

namespace platform {

static constexpr double kTimeTolerance = 1e-5;

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Returning the inner handle transfers control straight into the inner routine without growing the
// stack. The inner promise borrows the outer task, so a wait set deep inside suspends the whole
// chain, and task->current makes the next pass resume the inner frame.
std::coroutine_handle<> Routine::await_suspend(Handle outer) noexcept {
    RoutineTask* task = outer.promise().task;
    handle_.promise().task = task;
    handle_.promise().continuation = outer;
    if (task) task->current = handle_;
    return handle_;
}

// With a caller waiting, control goes back to it and it becomes the current frame again. After a
// failure the caller is not resumed, so an exception in an inner routine ends the whole task. Only
// the outermost routine, which has no continuation, marks the task finished.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    RoutineTask* task = p.task;
    if (p.continuation && task && !task->failed) {
        task->current = Handle::from_address(p.continuation.address());
        return p.continuation;
    }
    if (task && !p.continuation) task->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Routine stopped by an exception: " + what);
    // Resume sees this flag once control returns to it and destroys the frames through Finish.
    if (task) task->failed = true;
}

bool RoutineHandle::IsRunning() const {
    auto t = task_.lock();
    return t && !t->finished && !t->stopped && !t->failed;
}

void RoutineHandle::Stop() {
    if (auto t = task_.lock()) Engine::Current().routines().Stop(t);
}

// Only a weak pointer is captured, so waiting does not keep the other task alive; an expired
// pointer counts as its end.
void RoutineHandle::await_suspend(Routine::Handle h) {
    auto weak = task_;
    detail::SetCondition(h, [weak] {
        auto t = weak.lock();
        return !t || t->finished || t->stopped || t->failed;
    });
}

namespace detail {

static RoutineTask& TaskOf(Routine::Handle h) { return *h.promise().task; }

// The frame and step stamps let a pass tell an await made before it from one made during it: a
// NextFrame await in frame 7 is ready when the counter reaches 8.
void SetWait(Routine::Handle h, WaitKind kind, double until) {
    RoutineTask& t = TaskOf(h);
    RoutineScheduler& s = *t.scheduler;
    t.wait = kind;
    t.frame = s.frame;
    t.step = s.physicsStep;
    t.until = until;
    if (t.condition) t.condition = nullptr;
    if (kind == WaitKind::EndOfFrame) ++s.endOfFrameWaiters;
    if (kind == WaitKind::PhysicsStep) ++s.physicsWaiters;
}

void SetCondition(Routine::Handle h, std::function<bool()> condition) {
    RoutineTask& t = TaskOf(h);
    t.wait = WaitKind::Condition;
    t.frame = t.scheduler->frame;
    t.condition = std::move(condition);
}

double ScaledNow() { return Engine::Current().clock().time; }
double RealNow() { return Engine::Current().clock().RealNow(); }

}  // namespace detail

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine) return {};
    auto task = std::make_shared<RoutineTask>();
    task->root = routine.release();
    task->current = task->root;
    task->owner = owner;
    task->scheduler = this;
    // The awaits reach the task through this raw pointer, so it must be set before the first
    // resume. It stays valid because Compact keeps a task as long as its root frame exists.
    task->root.promise().task = task.get();
    tasks_.push_back(task);
    Resume(*task);
    return RoutineHandle(task);
}

// The running flag makes a Stop issued from inside the routine wait until control is back here,
// since a coroutine frame must not be destroyed while it executes.
void RoutineScheduler::Resume(RoutineTask& task) {
    ++depth_;
    task.running = true;
    task.wait = WaitKind::None;
    task.current.resume();
    task.running = false;
    --depth_;
    if (task.finished || task.failed || task.stopped) Finish(task);
}

// The root handle is cleared before the frame is destroyed, so a destructor in that frame that
// stops the same task finds nothing left to destroy.
void RoutineScheduler::Finish(RoutineTask& task) {
    if (task.running || !task.root) return;
    // Destroying the outermost frame destroys the inner ones it awaits.
    auto root = std::exchange(task.root, {});
    task.current = {};
    task.condition = nullptr;
    if (!task.finished && !task.failed) task.stopped = true;
    root.destroy();
    ++finishedSinceCompact_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineTask>& task) {
    if (!task || task->finished || task->stopped) return;
    task->stopped = true;
    Finish(*task);  // deferred to its next suspension when it is running
}

void RoutineScheduler::StopAll(Component* owner) {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        auto task = tasks_[i];
        if (task->owner == owner && !task->stopped && !task->finished) Stop(task);
    }
}

void RoutineScheduler::StopEverything() {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        auto task = tasks_[i];
        if (!task->stopped && !task->finished) Stop(task);
    }
}

// Erasing shifts the indices, so the resume passes call this only after their loops, at depth 0.
void RoutineScheduler::Compact() {
    if (finishedSinceCompact_ == 0) return;
    finishedSinceCompact_ = 0;
    std::erase_if(tasks_, [](const std::shared_ptr<RoutineTask>& t) { return !t->root && !t->running; });
}

void RoutineScheduler::ResumeFrame() {
    const std::int64_t frame = this->frame;
    const double now = time;
    const double realNow = realTime;
    ++depth_;
    const std::size_t count = tasks_.size();  // routines started now wait for the next pass
    for (std::size_t i = 0; i < count; ++i) {
        // Starting a routine may reallocate tasks_, but the task itself is on the heap, so this
        // reference stays good through Resume.
        RoutineTask& t = *tasks_[i];
        if (!t.root || t.running) continue;
        bool ready = false;
        switch (t.wait) {
            case WaitKind::NextFrame: ready = frame > t.frame; break;
            // The tolerance absorbs the float sums of frame times (0.1 * 4 < 0.4).
            case WaitKind::Seconds: ready = frame > t.frame && now >= t.until - kTimeTolerance; break;
            case WaitKind::RealSeconds: ready = frame > t.frame && realNow >= t.until - kTimeTolerance; break;
            case WaitKind::Condition: ready = frame > t.frame && t.condition && t.condition(); break;
            default: break;
        }
        if (ready) Resume(t);
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumePhysicsStep() {
    if (physicsWaiters == 0) return;
    physicsWaiters = 0;  // counted again by those that go on waiting
    const std::int64_t step = physicsStep;
    ++depth_;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& t = *tasks_[i];
        if (!t.root || t.running || t.wait != WaitKind::PhysicsStep) continue;
        if (step > t.step) Resume(t);
        else ++physicsWaiters;
    }
    --depth_;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    if (endOfFrameWaiters == 0) return;
    // The count is rebuilt during the pass: a resumed routine that awaits the end of frame again
    // adds itself in SetWait. A stopped waiter may leave it too high, which costs one needless
    // scan.
    endOfFrameWaiters = 0;
    const std::int64_t frame = this->frame;
    ++depth_;
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineTask& t = *tasks_[i];
        if (!t.root || t.running || t.wait != WaitKind::EndOfFrame) continue;
        if (t.frame <= frame) Resume(t);
        else ++endOfFrameWaiters;
    }
    --depth_;
    if (depth_ == 0) Compact();
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (const auto& t : tasks_)
        if (t->root) ++n;
    return n;
}

}  // namespace platform
