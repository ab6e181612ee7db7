/*
 * Builds tweens that change one property of a component through a getter and a setter handed to
 * Tweens. Both callbacks capture the same Ref: if the target has gone, the getter answers with a
 * neutral value and the setter writes nothing. Every function checks for null before making that
 * Ref, and SetTarget then ties the finished tween to the component. The two anchored-position
 * functions share AnchorAxis and differ only in the axis index they pass.
 */
#include "platform/tween/UiTweens.h"

#include <cmath>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// The getters and setters hold weak references: a sequence drives its parts without asking
// whether their targets still exist.
std::shared_ptr<ValueTween<float>> AnchorAxis(RectTransform* rect, int axis, float target, float duration,
                                              bool snapping) {
    if (!rect) return nullptr;
    Ref<RectTransform> ref(rect);
    auto get = [ref, axis]() -> float {
        RectTransform* r = ref.get();
        return r ? (axis == 0 ? r->anchoredPosition().x : r->anchoredPosition().y) : 0.f;
    };
    auto set = [ref, axis, snapping](const float& value) {
        RectTransform* r = ref.get();
        if (!r) return;
        // Only the written value is rounded, not the tween's own progress; std::round takes halves
        // away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
        const float v = snapping ? std::round(value) : value;
        // The position is read again at each step and only one component replaced, so an X tween
        // and a Y tween can run on the same rect without undoing each other.
        Vector2 p = r->anchoredPosition();
        (axis == 0 ? p.x : p.y) = v;
        r->SetAnchoredPosition(p);
    };
    auto t = Tweens::To<float>(get, set, target, duration);
    t->SetTarget(rect);
    return t;
}

}  // namespace

std::shared_ptr<TextTween> UiTweens::TypeText(Text* label, std::string endText, float duration) {
    if (!label) return nullptr;
    Ref<Text> ref(label);
    auto t = Tweens::ToText(
        [ref]() -> std::string { return ref ? ref->text : std::string(); },
        [ref](const std::string& s) {
            if (Text* l = ref.get()) {
                l->text = s;
                // The text is assigned as a field, so the label is marked dirty by hand after each
                // step.
                l->SetAllDirty();
            }
        },
        std::move(endText), duration);
    t->SetRichText(true);
    t->SetTarget(label);
    return t;
}

std::shared_ptr<ValueTween<Color>> UiTweens::ColorTo(Graphic* graphic, Color target, float duration) {
    if (!graphic) return nullptr;
    Ref<Graphic> ref(graphic);
    auto t = Tweens::To<Color>([ref]() -> Color { return ref ? ref->color : Color::white; },
                               [ref](const Color& c) {
                                   if (Graphic* g = ref.get()) {
                                       // Replaces all channels at once, so a separate fade of the
                                       // same graphic's alpha would be overwritten at each step.
                                       g->color = c;
                                       g->SetAllDirty();
                                   }
                               },
                               target, duration);
    t->SetTarget(graphic);
    return t;
}

std::shared_ptr<ValueTween<float>> UiTweens::AnchorPosX(RectTransform* rect, float target, float duration,
                                                        bool snapping) {
    return AnchorAxis(rect, 0, target, duration, snapping);
}

std::shared_ptr<ValueTween<float>> UiTweens::AnchorPosY(RectTransform* rect, float target, float duration,
                                                        bool snapping) {
    return AnchorAxis(rect, 1, target, duration, snapping);
}

std::shared_ptr<ValueTween<Vector3>> UiTweens::ScaleTo(Transform* transform, Vector3 target, float duration) {
    if (!transform) return nullptr;
    Ref<Transform> ref(transform);
    auto t = Tweens::To<Vector3>([ref]() -> Vector3 { return ref ? ref->localScale() : Vector3::one; },
                                 [ref](const Vector3& s) {
                                     if (Transform* tr = ref.get()) tr->SetLocalScale(s);
                                 },
                                 target, duration);
    t->SetTarget(transform);
    return t;
}

}  // namespace platform
