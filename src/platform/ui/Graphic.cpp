/*
 * Shared colour and lookup code for drawable UI elements. The drawn colour combines the element's
 * own colour, a transition tint and the alpha of its canvas groups; the fades touch only the tint
 * and bump the version.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Graphic::Describe(TypeInfo<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget).Field("material", &Graphic::material);
}

void Graphic::Awake() {
    if (!rectTransform())
        Log::Error("UI element '" + gameObject().name() + "' needs a RectTransform; it is neither drawn nor hit");
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Graphic::canvas() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->canvas() : nullptr;
}

Color Graphic::drawnColor() const {
    Color c = color * tint;
    c.a *= CanvasGroup::AlphaOf(gameObject());
    return c;
}

void Graphic::CrossFadeColor(const Color& target, float, bool, bool useAlpha) {
    // Without useAlpha the tint keeps its present alpha, so a colour transition does not undo an
    // earlier CrossFadeAlpha.
    tint = useAlpha ? target : Color(target.r, target.g, target.b, tint.a);
    SetAllDirty();
}

void Graphic::CrossFadeAlpha(float alpha, float, bool) {
    tint.a = alpha;
    SetAllDirty();
}

}  // namespace platform
