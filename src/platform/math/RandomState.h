#pragma once
// One seedable stream of random numbers (std::mt19937) for code that needs its own sequence.
#include <cstdint>
#include <random>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

// The same seed always gives the same sequence, on every platform (no std distributions are used).
class RandomState {
public:
    // Seeded from the system's entropy source.
    RandomState();
    explicit RandomState(int seed);

    void InitState(int seed);

    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included (the bounds may come in either order).
    float Range(float min, float max);
    // Uniform in [min, max): max is excluded; min when max <= min.
    int Range(int min, int max);
    // Uniform in the unit disc.
    Vector2 insideUnitCircle();
    // Uniform in the unit ball.
    Vector3 insideUnitSphere();
    // Uniform on the unit sphere.
    Vector3 onUnitSphere();
    // A uniformly distributed rotation.
    Quaternion rotation();

private:
    std::uint32_t NextBits();
    // Uniform in [0, 1).
    double NextUnit();

    std::mt19937 engine_;
};

}  // namespace platform
