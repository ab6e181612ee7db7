/*
 * Answers size questions by scanning the active, enabled layout components of one object. The
 * getters choose a property by axis and leave the choice between components to GetLayoutProperty,
 * with 0 as the fallback.
 */
#include "platform/ui/LayoutUtility.h"

#include <algorithm>
#include <climits>

#include "platform/ui/RectTransform.h"

namespace platform {

float LayoutUtility::GetLayoutProperty(const RectTransform& rect, float (ILayoutElement::*property)() const,
                                       float defaultValue) {
    float value = defaultValue;
    int best = INT_MIN;
    for (const auto& c : rect.gameObject().components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !c->isActiveAndEnabled()) continue;
        const int priority = e->layoutPriority();
        if (priority < best) continue;
        const float v = (e->*property)();
        // A negative value is passed over before best is touched, so a component with no opinion
        // does not hide lower ones: with -1 at priority 1 and 40 at priority 0, the result is 40.
        if (v < 0) continue;
        if (priority > best) {
            value = v;
            best = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float pref = GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    // The two values may come from different components, so a preferred 30 beside a minimum of 50
    // yields 50.
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
    for (const auto& c : rect.gameObject().components())
        if (auto* i = dynamic_cast<ILayoutIgnorer*>(c.get()); i && c->isActiveAndEnabled() && i->ignoreLayout()) return true;
    return false;
}

}  // namespace platform
