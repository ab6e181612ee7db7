#pragma once
// Advances every enabled Animator and Animation once a frame in the engine's animation stage,
// in the order they were enabled.
namespace platform {

class Engine;
class Animator;
class Animation;

class AnimationSystem {
public:
    // Hooks the animation step into `engine` (idempotent per engine). Players call it themselves
    // when they are enabled.
    static void Install(Engine& engine);

    static void Add(Animator* animator);
    static void Remove(Animator* animator);
    static void Add(Animation* animation);
    static void Remove(Animation* animation);

    // One step of every player: `scaled` seconds for those on game time, `unscaled` for the rest.
    static void Advance(float scaled, float unscaled);
    static int playerCount();
};

}  // namespace platform
