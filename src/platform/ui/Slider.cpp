/*
 * Turns presses and drags into a value within a range and moves the fill and handle rects to match
 * it. A pointer position becomes a fraction of the bar in UpdateDrag, then passes through
 * SetNormalizedValue and SetValue to Set, which limits it, stores it, redraws and notifies.
 * Loading bypasses that path and writes the raw fields, so OnEnable has to bring the value into
 * range.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

// The Load setters only store, so the order of fields does not matter: a value of 5 read before a
// maxValue of 10 is not cut to the default maximum of 1.
void Slider::Describe(TypeInfo<Slider>& t) {
    t.Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Property("direction", &Slider::direction, &Slider::LoadDirection)
        .Property("minValue", &Slider::minValue, &Slider::LoadMin)
        .Property("maxValue", &Slider::maxValue, &Slider::LoadMax)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::LoadWhole)
        .Property("value", &Slider::value, &Slider::LoadValue)
        .Field("onValueChanged", &Slider::onValueChanged);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Values from the scene file are taken in quietly.
    value_ = Clamp(value_);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // NaN or infinity would otherwise reach the anchors through the stored value.
    if (!std::isfinite(v)) v = minValue_;
    // The limits may be given in either order, while std::clamp requires low <= high.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool sendCallback) {
    const float clamped = Clamp(v);
    // Compared after clamping, so with whole numbers a move from 3.2 to 3.4 gives 3 both times and
    // notifies nobody.
    if (value_ == clamped) return;
    value_ = clamped;
    // The value is stored and drawn before listeners run, so they read the new state.
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(clamped);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value itself stays the same, yet its place on the bar moves: 5 in
    // 0..10 sits at 0.5, in 4..10 at about 0.17.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero below.
    if (Mathf::Approximately(minValue_, maxValue_)) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(v, 0.f, 1.f)); }

void Slider::UpdateVisuals() {
    const float nv = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        auto* image = fill->gameObject().GetComponent<Image>();
        if (image && image->type == Image::Type::Filled) {
            image->SetFillAmount(nv);
        } else {
            Vector2 lo = Vector2::zero, hi = Vector2::one;
            // Left to right, 0.3 spans anchors 0 to 0.3; reversed it spans 0.7 to 1. The other
            // axis stays fully stretched.
            if (reverse()) lo[a] = 1 - nv;
            else hi[a] = nv;
            fill->SetAnchorMin(lo);
            fill->SetAnchorMax(hi);
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = Vector2::zero, hi = Vector2::one;
        // Both anchors meet at one point, so the handle moves along the axis without stretching.
        lo[a] = hi[a] = reverse() ? 1 - nv : nv;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

// The handle's parent comes first because the handle's anchors are fractions of it, so a press and
// the handle share one scale.
RectTransform* Slider::ClickRect() const {
    if (RectTransform* h = handleRect.get(); h && h->parentRect()) return h->parentRect();
    if (RectTransform* f = fillRect.get(); f && f->parentRect()) return f->parentRect();
    // Without parts, the slider's own rect is the bar.
    return dynamic_cast<RectTransform*>(&transform());
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() && e.button == PointerButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e, const Camera* camera) {
    RectTransform* click = ClickRect();
    if (!click) return;
    const Rect r = click->rect();
    const int a = axis();
    if (r.size()[a] <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*click, e.position, camera, local)) return;
    // Measures from r.position(): with position -100, size 200 and a local point of 50, this gives
    // 150 / 200 = 0.75, or 0.25 when reversed.
    local -= r.position();
    const float val = std::clamp((local - offset_)[a] / r.size()[a], 0.f, 1.f);
    SetNormalizedValue(reverse() ? 1 - val : val);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    Selectable::OnPointerDown(e);
    // Clears the offset of an earlier handle grab, which would shift a press on the bar.
    offset_ = Vector2::zero;
    RectTransform* handle = handleRect.get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position, e.enterEventCamera())) {
        // Grabbing the handle keeps it where it was taken rather than jumping its centre.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position, e.pressEventCamera(), local))
            offset_ = local;
    } else {
        UpdateDrag(e, e.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (!MayDrag(e)) return;
    UpdateDrag(e, e.pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

}  // namespace platform
