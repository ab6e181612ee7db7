/*
 * Keeps the enabled players in two lists and advances them once per engine frame. Adding a player
 * hooks the step into the current engine if there is one. Within a step, Animation players go
 * before Animator players, each list in the order of adding. Players may be added or removed while
 * a step runs: additions wait at the end of the list, removals leave a null that is dropped after
 * the step.
 */
#include "platform/animation/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

struct Players {
    std::vector<Animator*> animators;
    std::vector<Animation*> animations;
    Engine* hooked = nullptr;
    int hook = 0;
    bool running = false;
};

// A local static is built on first use, so it does not depend on the initialization order of other
// source files.
Players& State() {
    static Players s;
    return s;
}

// Erasing during a step would shift later players under the running index and make it skip one. A
// pointer that is not listed is ignored, so removing twice does no harm.
template <class T>
void Erase(std::vector<T*>& list, T* p) {
    auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return;
    if (State().running) *it = nullptr;  // compacted after the step
    else list.erase(it);
}

}  // namespace

void AnimationSystem::Install(Engine& engine) {
    auto& s = State();
    if (s.hooked == &engine) return;
    s.hooked = &engine;
    s.hook = engine.AddHook(FrameStage::Animate, [] { Advance(Time::deltaTime(), Time::unscaledDeltaTime()); });
    // The lists are emptied only if this engine is still the hooked one; a later engine's players
    // are left alone.
    engine.AtShutdown([e = &engine] {
        auto& st = State();
        if (st.hooked != e) return;
        st.hooked = nullptr;
        st.animators.clear();
        st.animations.clear();
    });
}

void AnimationSystem::Add(Animator* a) {
    if (Engine::HasCurrent()) Install(Engine::Current());
    auto& list = State().animators;
    if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
}

void AnimationSystem::Remove(Animator* a) { Erase(State().animators, a); }

void AnimationSystem::Add(Animation* a) {
    if (Engine::HasCurrent()) Install(Engine::Current());
    auto& list = State().animations;
    if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
}

void AnimationSystem::Remove(Animation* a) { Erase(State().animations, a); }

void AnimationSystem::Advance(float scaled, float unscaled) {
    auto& s = State();
    // A nested call from inside a player's step returns at once.
    if (s.running) return;
    s.running = true;
    // Players enabled during the step wait for the next frame.
    const std::size_t animators = s.animators.size(), animations = s.animations.size();
    // Indexing, not iterators, because a player added during the step may reallocate the list.
    for (std::size_t i = 0; i < animations; ++i)
        if (Animation* a = s.animations[i]) a->Advance(scaled);
    for (std::size_t i = 0; i < animators; ++i)
        if (Animator* a = s.animators[i]) a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    std::erase(s.animators, nullptr);
    std::erase(s.animations, nullptr);
    s.running = false;
}

int AnimationSystem::playerCount() {
    return static_cast<int>(State().animators.size() + State().animations.size());
}

}  // namespace platform
