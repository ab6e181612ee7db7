/*
 * Implements the scalar helpers that are not inline in the header. The functions build on each
 * other: the angle functions reduce their input with Repeat to the shorter way round and then work
 * as plain numbers, and the Int roundings end in SaturateToInt. Nothing is stored between calls;
 * the velocity of the damping functions belongs to the caller, who must pass the same variable
 * back on each step.
 */
#include "platform/math/Mathf.h"

#include <climits>
#include <cmath>

namespace platform {

namespace {

// .NET-style rounding of halves to the even neighbour, independent of the FPU rounding mode.
double RoundHalfEven(double value) {
    // floor rounds towards negative infinity, so fraction is never negative: -2.5 has floor -3 and
    // fraction 0.5, and as -3 is odd the result is -2.
    double floor = std::floor(value);
    double fraction = value - floor;
    if (fraction < 0.5) return floor;
    if (fraction > 0.5) return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

// Casting an out-of-range double or NaN to int is undefined, so those cases are settled before the
// cast.
int SaturateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

float Mathf::Sin(float f) { return std::sin(f); }
float Mathf::Cos(float f) { return std::cos(f); }
float Mathf::Tan(float f) { return std::tan(f); }
float Mathf::Asin(float f) { return std::asin(f); }
float Mathf::Acos(float f) { return std::acos(f); }
float Mathf::Atan(float f) { return std::atan(f); }
float Mathf::Atan2(float y, float x) { return std::atan2(y, x); }
float Mathf::Sqrt(float f) { return std::sqrt(f); }

// The two-argument Min returns its second argument when either one is NaN, so a NaN survives only
// as the last value.
float Mathf::Min(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    float result = *values.begin();
    for (float value : values) result = Min(result, value);
    return result;
}

int Mathf::Min(std::initializer_list<int> values) {
    if (values.size() == 0) return 0;
    int result = *values.begin();
    for (int value : values) result = Min(result, value);
    return result;
}

float Mathf::Max(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    float result = *values.begin();
    for (float value : values) result = Max(result, value);
    return result;
}

int Mathf::Max(std::initializer_list<int> values) {
    if (values.size() == 0) return 0;
    int result = *values.begin();
    for (int value : values) result = Max(result, value);
    return result;
}

float Mathf::Pow(float f, float p) { return std::pow(f, p); }
float Mathf::Exp(float power) { return std::exp(power); }
float Mathf::Log(float f) { return std::log(f); }
float Mathf::Log(float f, float p) { return static_cast<float>(std::log(static_cast<double>(f)) / std::log(static_cast<double>(p))); }
float Mathf::Log10(float f) { return std::log10(f); }
float Mathf::Floor(float f) { return std::floor(f); }
float Mathf::Ceil(float f) { return std::ceil(f); }
float Mathf::Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
int Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
int Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }
int Mathf::RoundToInt(float f) { return SaturateToInt(RoundHalfEven(f)); }


float Mathf::InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// From 350 to 10 the delta is 20, so t = 0.5 gives 360 and not 180.
float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Strictly within reach the target comes back as given: 350 towards 10 with a step of 30 returns
// 10, not 370. Otherwise the angle stays unwrapped.
float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// From 10 to 350 Repeat gives 340, which is more than half a turn and becomes -20.
float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp catches
// rounding that lands just outside the range.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float Mathf::PingPong(float t, float length) {
    // With length 3, t = 4 stays 4 in the period of 6 and folds back to 2.
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// The tolerance grows with the larger magnitude. The Epsilon term keeps it above zero, without
// which the strict comparison would call 0 and 0 different.
bool Mathf::Approximately(float a, float b) {
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A cheap approximation of exp(-x) that is good for the x of a frame.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;

    float maxChange = maxSpeed * smoothTime;
    // Limiting the offset caps the speed; target is then moved to match, which is why originalTo
    // was saved for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;

    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Never pass the real target.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        // The test compares the side the target was on with the side the output landed on.
        // Clearing the velocity makes the next step start from rest.
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    // Replaces target by the equivalent angle nearest to current, so the linear spring takes the
    // shorter way.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// value & (value - 1) clears the lowest set bit: 8 leaves 0, 6 leaves 4.
bool Mathf::IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

int Mathf::NextPowerOfTwo(int value) {
    // The wider type lets power reach 2^31 without overflow for values above 2^30.
    long long power = 1;
    while (power < value) power <<= 1;
    return power > INT_MAX ? 0 : static_cast<int>(power);
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 1) return 1;
    long long next = 1;
    while (next < value) next <<= 1;
    long long previous = next >> 1;
    // A tie goes up: 6 lies 2 from both 4 and 8 and gives 8, while 5 gives 4.
    long long closest = (value - previous) < (next - value) ? previous : next;
    // Near the top of the int range the closest power can be 2^31, which does not fit, so the
    // lower one is returned.
    return closest > INT_MAX ? static_cast<int>(previous) : static_cast<int>(closest);
}

}  // namespace platform
