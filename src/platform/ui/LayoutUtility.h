#pragma once
// The minimum, preferred and flexible sizes of a UI element, from the layout components on it
// (the highest layoutPriority with a value wins; the largest value among equals).
#include "platform/ui/LayoutInterfaces.h"

namespace platform {

class RectTransform;

class LayoutUtility {
public:
    // axis 0 is the width, 1 the height.
    static float GetMinSize(const RectTransform& rect, int axis);
    // At least the minimum.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
    static float GetLayoutProperty(const RectTransform& rect, float (ILayoutElement::*property)() const, float defaultValue);
    // True when an enabled layout component of the object says to leave it out of groups.
    static bool IgnoresLayout(const RectTransform& rect);
};

}  // namespace platform
