#pragma once
// The shared random stream of the engine: a static facade over one RandomState. Main thread only.
#include "platform/math/RandomState.h"

namespace platform {

class Random {
public:
    Random() = delete;

    // Restarts the shared stream; tests fix the seed to get the same draws every run.
    static void InitState(int seed) { State().InitState(seed); }
    // Uniform in [0, 1], both ends included.
    static float value() { return State().value(); }
    // Uniform in [min, max], both ends included.
    static float Range(float min, float max) { return State().Range(min, max); }
    // Uniform in [min, max): max is excluded; min when max <= min.
    static int Range(int min, int max) { return State().Range(min, max); }
    static Vector2 insideUnitCircle() { return State().insideUnitCircle(); }
    static Vector3 insideUnitSphere() { return State().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return State().onUnitSphere(); }
    static Quaternion rotation() { return State().rotation(); }

    // The shared stream itself (seeded from the system until InitState is called).
    static RandomState& State();
};

}  // namespace platform
