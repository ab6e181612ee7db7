/*
 * Registers the mask's setting and tests screen points against the object's rect; without a
 * RectTransform the answer is false for every point.
 */
#include "platform/ui/Mask.h"

#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

void Mask::Describe(TypeInfo<Mask>& t) { t.Field("showMaskGraphic", &Mask::showMaskGraphic); }

bool Mask::Contains(Vector2 screenPoint, const Camera* camera) const {
    const auto* rt = dynamic_cast<const RectTransform*>(&transform());
    return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, camera);
}

}  // namespace platform
