/*
 * Fades an image's alpha in a routine that writes one step per frame and holds no lasting pointer
 * to the image.
 */
#include "platform/tween/ImageFade.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"

namespace platform {

Routine FadeImageAlpha(Ref<Image> image, float target, float duration, std::optional<Color> paint) {
    Image* img = image.get();
    if (!img || !std::isfinite(target)) co_return;
    float alpha = img->color.a;
    // From 1 to 0 the direction is -1 and the limit -0.005, so the loop runs while alpha is above
    // 0.005.
    const float direction = alpha > target ? -1.f : 1.f;
    // "target - 0.005" seen along the direction, so a fade down ends as well as a fade up.
    const float limit = target * direction - 0.005f;
    const float start = alpha;
    float elapsed = 0;
    while (alpha * direction < limit) {
        elapsed += Time::deltaTime();
        alpha = Mathf::Lerp(start, target, duration > 0 ? elapsed / duration : 1.f);
        // Looked up again because the image may be freed while the routine waits.
        img = image.get();
        if (!img) co_return;
        const Color rgb = paint ? *paint : img->color;
        img->color = Color(rgb.r, rgb.g, rgb.b, alpha);
        img->SetAllDirty();
        co_await NextFrame();
    }
}

}  // namespace platform
