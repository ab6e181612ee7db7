/*
 * Forwards each slide to the UiTweens call for its axis with snapping off, so the rect may pass
 * through fractional positions. The tween is returned as a shared pointer, which lets the caller
 * keep it and control the slide.
 */
#include "ui/Slides/TweenController.h"

#include "platform/tween/UiTweens.h"

std::shared_ptr<platform::Tween> TweenController::DoMoveX(platform::RectTransform* rectTransform, float target,
                                                          float duration) {
    return platform::UiTweens::AnchorPosX(rectTransform, target, duration, false);
}

std::shared_ptr<platform::Tween> TweenController::DoMoveY(platform::RectTransform* rectTransform, float target,
                                                          float duration) {
    return platform::UiTweens::AnchorPosY(rectTransform, target, duration, false);
}
