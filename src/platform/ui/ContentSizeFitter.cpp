/*
 * Resizes its own rect to the size LayoutUtility reports, one axis per layout call. Both calls
 * share HandleAxis, with 0 for horizontal and 1 for vertical.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/core/Reflection.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void ContentSizeFitter::Describe(TypeInfo<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::SetLayoutHorizontal() { HandleAxis(0); }
void ContentSizeFitter::SetLayoutVertical() { HandleAxis(1); }

void ContentSizeFitter::HandleAxis(int axis) {
    const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    // An unconstrained axis keeps its size, so one axis can be fitted while the other stays free.
    if (fit == FitMode::Unconstrained || !rt) return;
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
    rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace platform
