/*
 * Turns linear progress into eased progress with one closed formula per curve and no state.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace platform {

float EaseValue(Ease ease, float t) {
    // Time past the end lands on the end value. Only the input is limited: InBack dips below 0
    // (about -0.088 at t = 0.5), while OutBack and OutElastic rise above 1.
    t = std::clamp(t, 0.f, 1.f);
    constexpr float kPi = 3.14159265358979f;
    constexpr float kBack = 1.70158f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // Both halves give 0.5 at t = 0.5, so the curve has no jump.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: return 1 + (kBack + 1) * std::pow(t - 1, 3.f) + kBack * std::pow(t - 1, 2.f);
        case Ease::OutBounce: {
            // Four parabolas, each centred on its own bounce.
            constexpr float n = 7.5625f, d = 2.75f;
            if (t < 1 / d) return n * t * t;
            float u;
            if (t < 2 / d) {
                // At t = 2 / d, u is 0.5 / d and the result 0.25 + 0.75 = 1, so the arcs meet at
                // the top.
                u = t - 1.5f / d;
                return n * u * u + 0.75f;
            }
            if (t < 2.5f / d) {
                u = t - 2.25f / d;
                return n * u * u + 0.9375f;
            }
            u = t - 2.625f / d;
            return n * u * u + 0.984375f;
        }
        case Ease::OutElastic: {
            // The formula gives about 1.0005 at t = 1, so the ends are returned exactly.
            if (t == 0 || t == 1) return t;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        }
    }
    return t;
}

}  // namespace platform
