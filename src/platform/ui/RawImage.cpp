/*
 * Registers the image's fields and sizes its rect to the visible texture part; without a rect or
 * texture nothing changes.
 */
#include "platform/ui/RawImage.h"

#include <cmath>

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void RawImage::Describe(TypeInfo<RawImage>& t) {
    t.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !texture) return;
    // Bringing the anchors together makes sizeDelta the full size, whatever the parent's size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(std::round(texture->width() * uvRect.width), std::round(texture->height() * uvRect.height)));
}

}  // namespace platform
