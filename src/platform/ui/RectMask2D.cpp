/*
 * Registers the padding and tests screen points in the rect's local space, where the padding is
 * taken off.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

void RectMask2D::Describe(TypeInfo<RectMask2D>& t) { t.Field("padding", &RectMask2D::padding); }

bool RectMask2D::Contains(Vector2 screenPoint, const Camera* camera) const {
    const auto* rt = dynamic_cast<const RectTransform*>(&transform());
    Vector2 local;
    if (!rt || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, camera, local)) return false;
    const Rect r = rt->rect();
    // A rect from -50 to 50 with x 10 and z 5 accepts -40 to 45; negative padding widens it.
    const Rect inner = Rect::MinMaxRect(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z, r.yMax() - padding.w);
    return inner.Contains(local);
}

}  // namespace platform
