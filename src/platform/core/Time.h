#pragma once
// The engine's clocks: frame time, scaled and real time, the fixed physics step.
#include <cstdint>

namespace platform {

class Time {
public:
    static float deltaTime();          // scaled frame time (seconds)
    static float unscaledDeltaTime();  // frame time ignoring timeScale
    static float time();               // scaled time since start-up, at the frame's start
    static float unscaledTime();
    static float realtimeSinceStartup();  // real (or, headless, simulated) time, now
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // clamped to [0.0001, 1]
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static std::int64_t frameCount();
    static int targetFrameRate();      // -1: no cap
    static void SetTargetFrameRate(int fps);
    static float maximumDeltaTime();   // physics catch-up limit per frame
};

}  // namespace platform
