#pragma once
// Routines: work that spans frames, written as C++20 coroutines and resumed by the frame loop.
//
//   platform::Routine Fade() { co_await platform::Seconds(0.5f); ... }
//   auto handle = StartRoutine(Fade());
//
// Every await below resumes at the point of the frame the engine's frame order gives.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

class Component;
class RoutineScheduler;
struct RoutineTask;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it at once and resumes the caller when it has ended.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept;
    void await_resume() const noexcept {}

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, PhysicsStep, Condition };

// A started routine. Owned by the scheduler; handles hold it weakly.
struct RoutineTask {
    Routine::Handle root;
    Routine::Handle current;  // the innermost frame, resumed next
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    std::int64_t frame = 0;    // NextFrame / EndOfFrame: the frame of the await
    std::int64_t step = 0;     // PhysicsStep: the step count at the await
    double until = 0;          // Seconds / RealSeconds
    std::function<bool()> condition;
    bool running = false;
    bool finished = false;
    bool stopped = false;
    bool failed = false;
};

// Handle to a started routine; empty when the routine could not start.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : task_(std::move(task)) {}
    bool IsRunning() const;
    bool IsDone() const { return !IsRunning(); }
    void Stop();
    explicit operator bool() const { return !task_.expired(); }
    bool operator==(const RoutineHandle& o) const { return task_.lock() == o.task_.lock(); }

    // Awaiting a handle waits for that routine's end.
    bool await_ready() const { return IsDone(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const {}

private:
    std::weak_ptr<RoutineTask> task_;
};

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double until = 0);
void SetCondition(Routine::Handle h, std::function<bool()> condition);
double ScaledNow();
double RealNow();
}  // namespace detail

// Resumes after Update of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

// Resumes in the first frame at which scaled time has advanced by `seconds`.
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h, WaitKind::Seconds, detail::ScaledNow() + seconds);
    }
    void await_resume() const noexcept {}
};

// Like Seconds, on the real clock (ignores timeScale).
struct RealSeconds {
    float seconds;
    explicit RealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h, WaitKind::RealSeconds, detail::RealNow() + seconds);
    }
    void await_resume() const noexcept {}
};

// Resumes after rendering, at the end of this frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Resumes after the next FixedUpdate.
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::PhysicsStep); }
    void await_resume() const noexcept {}
};

// Resumes once `pred` is true (checked now, then once a frame with the routines).
struct Until {
    std::function<bool()> pred;
    explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) { detail::SetCondition(h, pred); }
    void await_resume() const noexcept {}
};

// Resumes once `pred` is false.
struct While {
    std::function<bool()> pred;
    explicit While(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return !pred(); }
    void await_suspend(Routine::Handle h) {
        auto p = pred;
        detail::SetCondition(h, [p] { return !p(); });
    }
    void await_resume() const noexcept {}
};

// Base of asynchronous platform operations (scene loads, web requests, catalogue loads).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.f : 0.f; }
};

// co_await on any shared_ptr to an AsyncOperation waits until it is done.
template <class Op, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, Op>>>
Until operator co_await(const std::shared_ptr<Op>& op) {
    std::shared_ptr<Op> keep = op;
    return Until([keep] { return !keep || keep->isDone(); });
}

}  // namespace platform
