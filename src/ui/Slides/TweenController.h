#pragma once
// Slides of a UI rect along its anchored X or Y (the library list snaps its content with it).
// Not the framework's TesselKit::TweenController: this one has only these two operations.
//
//   ::TweenController::DoMoveX(content, -buttonPosition[selected], 1);
#include <memory>

#include "platform/tween/Tween.h"

namespace platform {
class RectTransform;
}

class TweenController {
public:
    // A tween of the rect's anchored X (Y) to `target` over `duration` seconds, no snapping; it
    // dies with the rect. Null for a null rect.
    static std::shared_ptr<platform::Tween> DoMoveX(platform::RectTransform* rectTransform, float target,
                                                    float duration = 1);
    static std::shared_ptr<platform::Tween> DoMoveY(platform::RectTransform* rectTransform, float target,
                                                    float duration = 1);
};
