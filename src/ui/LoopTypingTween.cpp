/*
 * Ties a typing loop to the component's enabled state. Enabling hands the label, both texts and
 * the duration to the shared TweenController; disabling stops the loop by the same label, so
 * `loopText` must not change in between.
 */
#include "ui/LoopTypingTween.h"

#include "platform/ui/Text.h"
#include "ui/TweenController.h"

namespace TesselKit {

void LoopTypingTween::Describe(platform::TypeInfo<LoopTypingTween>& t) {
    t.Field("loopText", &LoopTypingTween::loopText)
        .Field("startText", &LoopTypingTween::startText)
        .Field("endText", &LoopTypingTween::endText)
        .Field("duration", &LoopTypingTween::duration);
}

void LoopTypingTween::OnEnable() { TweenController::LoopTyping(loopText.get(), startText, endText, duration); }

void LoopTypingTween::OnDisable() { TweenController::StopLoopTyping(loopText.get()); }

}  // namespace TesselKit
