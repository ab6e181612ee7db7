#pragma once
// Easing curves: t in [0, 1] to eased progress.
namespace platform {

enum class Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InBack, OutBack, OutBounce, OutElastic
};

float EaseValue(Ease ease, float t);

}  // namespace platform
