/*
 * Converts pointer positions on the container into a direction and moves the knob to match. A
 * press and a drag share one path: screen point to local point, then DirectionAt, then the knob's
 * position. The result stays in inputDirection between events until a release sets it back to
 * zero.
 */
#include "dino/VJHandler.h"

#include "platform/core/MathFields.h"

#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

void VJHandler::Describe(platform::TypeInfo<VJHandler>& t) {
    t.Field("jsContainer", &VJHandler::jsContainer)
        .Field("joystick", &VJHandler::joystick)
        .Field("inputDirection", &VJHandler::inputDirection);
}

void VJHandler::Start() { inputDirection = platform::Vector3::zero; }

namespace {

platform::RectTransform* RectOf(const platform::Component* c) {
    return c ? dynamic_cast<platform::RectTransform*>(&c->transform()) : nullptr;
}

}  // namespace

platform::Vector3 VJHandler::DirectionAt(platform::Vector2 local) const {
    const platform::RectTransform* area = RectOf(jsContainer.get());
    if (!area) return platform::Vector3::zero;
    const platform::Rect r = area->rect();
    // An area without size would divide by zero below; the negated tests also turn away a NaN.
    if (!(r.width > 0) || !(r.height > 0)) return platform::Vector3::zero;
    const float x = local.x / r.width, y = local.y / r.height;
    // A container pivoted at a corner maps its whole area onto -1..1.
    const float sx = area->pivot().x == 1 ? 1.f : -1.f;
    const float sy = area->pivot().y == 1 ? 1.f : -1.f;
    // With pivot x 1 and width 200, local x runs from -200 to 0, and -50 gives 2 * -0.25 + 1 =
    // 0.5.
    platform::Vector3 d(2 * x + sx, 2 * y + sy, 0);
    if (d.magnitude() > 1) d = d.normalized();
    return d;
}

void VJHandler::OnPointerDown(platform::PointerEventData& e) { OnDrag(e); }

void VJHandler::OnDrag(platform::PointerEventData& e) {
    platform::RectTransform* area = RectOf(jsContainer.get());
    if (!area) return;
    platform::Vector2 local;
    if (!platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(),
                                                                           local))
        return;
    inputDirection = DirectionAt(local);
    if (platform::RectTransform* knob = RectOf(joystick.get())) {
        const platform::Rect r = area->rect();
        // The knob moves at most a third of the area's size from its anchor: a width of 200 and x
        // 0.5 give 33.3.
        knob->SetAnchoredPosition({inputDirection.x * r.width / 3, inputDirection.y * r.height / 3});
    }
}

void VJHandler::OnPointerUp(platform::PointerEventData&) {
    inputDirection = platform::Vector3::zero;
    if (platform::RectTransform* knob = RectOf(joystick.get())) knob->SetAnchoredPosition({0, 0});
}
