#pragma once
// Scalar math helpers with the engine's numeric rules (degrees, clamped lerps, spring damping).
#include <concepts>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace platform {

namespace detail {

// Arguments Mathf's Min, Max, Clamp and Abs take: int or a floating type. The result is int when every
// argument is int and float otherwise, so Clamp(alpha, 0, 1) works on floats as in the engine's scripts.
template <class T>
concept MathfScalar = std::same_as<T, int> || std::floating_point<T>;

template <class... T>
using MathfResult = std::conditional_t<(std::same_as<T, int> && ...), int, float>;

}  // namespace detail

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // The smallest positive float (a denormal), as used by Approximately.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // Trigonometry works in radians, like the standard library.
    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Asin(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);

    static float Sqrt(float f);
    template <detail::MathfScalar T>
    static constexpr detail::MathfResult<T> Abs(T value) {
        using R = detail::MathfResult<T>;
        R v = static_cast<R>(value);
        return v <= 0 ? R(0) - v : v;  // R(0) - v also turns -0 into 0
    }
    template <detail::MathfScalar A, detail::MathfScalar B>
    static constexpr detail::MathfResult<A, B> Min(A a, B b) {
        using R = detail::MathfResult<A, B>;
        return static_cast<R>(a) < static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
    }
    // Smallest of the values; 0 for an empty list.
    static float Min(std::initializer_list<float> values);
    static int Min(std::initializer_list<int> values);
    template <detail::MathfScalar A, detail::MathfScalar B>
    static constexpr detail::MathfResult<A, B> Max(A a, B b) {
        using R = detail::MathfResult<A, B>;
        return static_cast<R>(a) > static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
    }
    // Largest of the values; 0 for an empty list.
    static float Max(std::initializer_list<float> values);
    static int Max(std::initializer_list<int> values);
    static float Pow(float f, float p);
    static float Exp(float power);
    static float Log(float f);
    static float Log(float f, float p);
    static float Log10(float f);

    static float Floor(float f);
    static float Ceil(float f);
    // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static float Round(float f);
    // The Int forms saturate at the int range; NaN gives 0.
    static int FloorToInt(float f);
    static int CeilToInt(float f);
    static int RoundToInt(float f);

    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    template <detail::MathfScalar V, detail::MathfScalar A, detail::MathfScalar B>
    static constexpr detail::MathfResult<V, A, B> Clamp(V value, A min, B max) {
        using R = detail::MathfResult<V, A, B>;
        R v = static_cast<R>(value);
        if (v < static_cast<R>(min)) return static_cast<R>(min);
        if (v > static_cast<R>(max)) return static_cast<R>(max);
        return v;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // Interpolation with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    // Lerp in degrees along the shorter way round; the result is not wrapped.
    static float LerpAngle(float a, float b, float t);
    // Moves current towards target by at most maxDelta (a negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta);
    // MoveTowards in degrees along the shorter way; returns target itself once within reach.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Shortest signed difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // t wrapped into [0, length).
    static float Repeat(float t, float length);
    // t bounced back and forth between 0 and length.
    static float PingPong(float t, float length);
    // Hermite interpolation from `from` to `to` (t clamped).
    static float SmoothStep(float from, float to, float t);
    static bool Approximately(float a, float b);

    // Critically damped spring towards target; smoothTime is roughly the time to get there.
    // The step never passes the target and moves at most maxSpeed (pass Infinity for no limit).
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // SmoothDamp in degrees along the shorter way round; the result is not wrapped.
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    static bool IsPowerOfTwo(int value);
    // The smallest power of two >= value (1 for value <= 1; 0 when it does not fit in an int).
    static int NextPowerOfTwo(int value);
    static int ClosestPowerOfTwo(int value);
};

}  // namespace platform
