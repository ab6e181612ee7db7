/*
 * Sizing and hit testing for a sprite on a canvas. The sizes derive from the active sprite, which
 * is the override while one is set, and are divided by pixelsPerUnit to turn sprite pixels into
 * canvas units. The hit test runs the other way, from a screen point to a local point to a texel,
 * whose alpha decides whether the hit counts.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

void Image::Describe(TypeInfo<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter)
        .Field("fillMethod", &Image::fillMethod)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmountRef)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

void Image::SetFillAmount(float amount) {
    // NaN would pass through the clamp, so every non-finite amount, infinity included, becomes 0.
    fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.f, 1.f) : 0.f;
    SetAllDirty();
}

// A sprite of 200 pixels per unit on a canvas with a reference of 100 gives 2, so 64 sprite pixels
// span 32 units. A reference or multiplier that is not positive counts as 1.
float Image::pixelsPerUnit() const {
    const float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit() : 100.f;
    const Canvas* c = canvas();
    const float canvasPpu = c ? c->referencePixelsPerUnit : 100.f;
    const float ppu = canvasPpu > 0 ? spritePpu / canvasPpu : 1.f;
    return ppu * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.f);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    const auto& s = activeSprite();
    if (!rt || !s) return;
    const float ppu = pixelsPerUnit();
    if (ppu <= 0) return;
    // The anchors stay; collapse them first if the rect is to have exactly this size.
    rt->SetAnchorMax(rt->anchorMin());
    // With both anchors in one place the size delta is the size itself.
    rt->SetSizeDelta(Vector2(s->rect().width / ppu, s->rect().height / ppu));
}

float Image::preferredWidth() const {
    const auto& s = activeSprite();
    if (!s) return 0;
    // A sliced or tiled image can fill any middle, so it asks only for its two side borders: 10 +
    // 10 pixels at 2 per unit make 10 units.
    if (type == Type::Sliced || type == Type::Tiled) return (s->border().x + s->border().z) / pixelsPerUnit();
    return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const auto& s = activeSprite();
    if (!s) return 0;
    if (type == Type::Sliced || type == Type::Tiled) return (s->border().y + s->border().w) / pixelsPerUnit();
    return s->rect().height / pixelsPerUnit();
}

bool Image::IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const {
    if (alphaHitTestMinimumThreshold <= 0) return true;
    // Alpha never exceeds 1, so no texel could reach such a threshold.
    if (alphaHitTestMinimumThreshold > 1) return false;
    const auto& s = activeSprite();
    const auto* tex = s ? dynamic_cast<const Texture2D*>(s->texture().get()) : nullptr;
    const RectTransform* rt = rectTransform();
    if (!tex || !rt) return true;  // nothing to test against
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, camera, local)) return false;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return false;
    // The sprite stretched over the rect (simple and filled images).
    const float u = (local.x - r.x) / r.width;
    const float v = (local.y - r.y) / r.height;
    const Rect sr = s->rect();
    // The sprite's own rect offsets the lookup within its texture: x 32, width 64 and u 0.5 give
    // texel 64. The clamp matters at the far edge, where u = 1 on a sprite ending at the border of
    // a 128 wide texture would give 128, one past the last texel.
    const int px = std::clamp(static_cast<int>(std::floor(sr.x + u * sr.width)), 0, tex->width() - 1);
    const int py = std::clamp(static_cast<int>(std::floor(sr.y + v * sr.height)), 0, tex->height() - 1);
    return tex->GetPixel(px, py).a / 255.f >= alphaHitTestMinimumThreshold;
}

}  // namespace platform
