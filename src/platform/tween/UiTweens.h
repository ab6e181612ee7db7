#pragma once
// Tweens of interface things: typing into a label, colouring a graphic, sliding a rect along its
// anchored X or Y, scaling a transform. Each is made through Tweens and SetTarget'ed to the
// component it changes, so it dies with that component's object; sequences take them too.
//
//   auto seq = platform::Tweens::NewSequence();
//   seq->Append(platform::UiTweens::TypeText(label, "Loading...", 1));
//   seq->Append(platform::UiTweens::TypeText(label, "", 1));
//   seq->SetTarget(label).SetLoops(-1);
//   platform::UiTweens::ScaleTo(&figure->transform(), {2, 2, 2}, 0.5f)->SetEase(platform::Ease::OutSine);
//
// A null target gives a null tween (Sequence::Append skips it).
#include <memory>
#include <string>

#include "platform/tween/Tween.h"

namespace platform {

class Graphic;
class RectTransform;
class Text;
class Transform;

class UiTweens {
public:
    // Types `endText` over the label's text in `duration` seconds: linear, rich-text tags whole.
    static std::shared_ptr<TextTween> TypeText(Text* label, std::string endText, float duration);
    // The graphic's colour (alpha included) to `target`.
    static std::shared_ptr<ValueTween<Color>> ColorTo(Graphic* graphic, Color target, float duration);
    // The rect's anchored X (or Y) to `target`; `snapping` rounds each step to whole units.
    static std::shared_ptr<ValueTween<float>> AnchorPosX(RectTransform* rect, float target, float duration,
                                                         bool snapping = false);
    static std::shared_ptr<ValueTween<float>> AnchorPosY(RectTransform* rect, float target, float duration,
                                                         bool snapping = false);
    // The transform's local scale to `target`.
    static std::shared_ptr<ValueTween<Vector3>> ScaleTo(Transform* transform, Vector3 target, float duration);
    static std::shared_ptr<ValueTween<Vector3>> ScaleTo(Transform* transform, float target, float duration) {
        return ScaleTo(transform, Vector3(target, target, target), duration);
    }
};

}  // namespace platform
