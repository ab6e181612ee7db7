/*
 * Turns raw 32-bit draws from one Mersenne Twister into floats, integers, points and rotations.
 * Draws pass through NextBits, so the order and number of calls decide the rest of the sequence:
 * adding a draw to one method shifts the results that follow it.
 */
#include "platform/math/RandomState.h"

#include <cmath>
#include <cstdint>


namespace platform {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

RandomState::RandomState() : engine_(std::random_device{}()) {}

// The cast maps negative seeds modulo 2^32, so -1 seeds with 4294967295; InitState does the same
// and restarts the sequence.
RandomState::RandomState(int seed) : engine_(static_cast<std::uint32_t>(seed)) {}

void RandomState::InitState(int seed) { engine_.seed(static_cast<std::uint32_t>(seed)); }

std::uint32_t RandomState::NextBits() { return static_cast<std::uint32_t>(engine_()); }

// The largest result, 1 - 2^-32, fits a double but would round to 1 as a float.
double RandomState::NextUnit() { return NextBits() * (1.0 / 4294967296.0); }

float RandomState::value() {
    // 24 random bits over 2^24 - 1 steps: exactly representable and reaching both 0 and 1.
    constexpr float kSteps = 16777215.0f;
    return static_cast<float>(NextBits() >> 8) / kSteps;
}

float RandomState::Range(float min, float max) {
    float t = value();
    float result = min * (1.0f - t) + max * t;
    // Rounding may step a hair outside; keep the promise of the bounds.
    float low = min < max ? min : max;
    float high = min < max ? max : min;
    return result < low ? low : (result > high ? high : result);
}

int RandomState::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits because max - min can exceed the int range.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t bits;
    // limit is the largest multiple of span up to 2^32. With span 10 it is 4294967290, so the top
    // 6 values are drawn again.
    do {
        bits = NextBits();
    } while (bits >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(bits % span));
}

Vector2 RandomState::insideUnitCircle() {
    double angle = NextUnit() * kTwoPi;
    // Area grows with the square of the radius, so the root spreads points evenly: a draw of 0.5
    // gives 0.7071.
    double radius = std::sqrt(NextUnit());
    return {static_cast<float>(std::cos(angle) * radius), static_cast<float>(std::sin(angle) * radius)};
}

Vector3 RandomState::onUnitSphere() {
    // Equal slices of z cover equal areas of a sphere, so a uniform z gives uniform points.
    double z = NextUnit() * 2.0 - 1.0;
    double angle = NextUnit() * kTwoPi;
    double ring = std::sqrt(1.0 - z * z);
    return {static_cast<float>(ring * std::cos(angle)), static_cast<float>(ring * std::sin(angle)),
            static_cast<float>(z)};
}

Vector3 RandomState::insideUnitSphere() {
    Vector3 direction = onUnitSphere();
    // Volume grows with the cube of the radius: a draw of 0.125 gives 0.5.
    return direction * static_cast<float>(std::cbrt(NextUnit()));
}

Quaternion RandomState::rotation() {
    // Shoemake's uniform rotation from three uniforms.
    double u1 = NextUnit(), u2 = NextUnit() * kTwoPi, u3 = NextUnit() * kTwoPi;
    // a² + b² = 1 already makes the quaternion unit length; normalized only removes float
    // rounding.
    double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
    return Quaternion(static_cast<float>(a * std::sin(u2)), static_cast<float>(a * std::cos(u2)),
                      static_cast<float>(b * std::sin(u3)), static_cast<float>(b * std::cos(u3)))
        .normalized();
}

}  // namespace platform
