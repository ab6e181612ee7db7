/*
 * Works out a canvas scale from a fixed factor, the screen size or the screen density. Enabling
 * links the scaler to the Canvas on its object; while linked and enabled, Canvas::DriveRect asks
 * it for the scale and copies the result.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"

namespace platform {

void CanvasScaler::Describe(TypeInfo<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
}

float CanvasScaler::ScaleFactorFor(Vector2 screen, float dpi) const {
    float scale = 1.f;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            scale = scaleFactor;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            // A zero or negative reference would divide by nothing: treat that axis as matching.
            const float rx = referenceResolution.x > 0 ? screen.x / referenceResolution.x : 1.f;
            const float ry = referenceResolution.y > 0 ? screen.y / referenceResolution.y : 1.f;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Blending in log space keeps a half-way match fair to both axes.
                    const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
                    // The floor keeps the logarithm finite when a screen side is 0.
                    const float logW = std::log2(std::max(rx, 1e-6f));
                    const float logH = std::log2(std::max(ry, 1e-6f));
                    // With ratios 2 and 0.5 and a match of 0.5, the logs 1 and -1 blend to 0 and
                    // give scale 1, where a plain average would give 1.25.
                    scale = std::pow(2.f, logW + (logH - logW) * match);
                    break;
                }
                // For ratios 2 and 1, Expand picks 1, so the canvas is never smaller than the
                // reference on either axis; Shrink picks 2, so it is never larger.
                case ScreenMatchMode::Expand: scale = std::min(rx, ry); break;
                case ScreenMatchMode::Shrink: scale = std::max(rx, ry); break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            const float screenDpi = dpi > 0 ? dpi : fallbackScreenDPI;
            scale = defaultSpriteDPI > 0 ? screenDpi / defaultSpriteDPI : 1.f;
            break;
        }
    }
    // Infinite, NaN, zero and negative results all become 1, so callers get a usable divisor.
    return std::isfinite(scale) && scale > 0 ? scale : 1.f;
}

void CanvasScaler::OnEnable() {
    if (Canvas* c = GetComponent<Canvas>()) c->scaler_ = this;
}

void CanvasScaler::OnDisable() {
    // Unlinks only itself, so a link since taken by another scaler survives.
    if (Canvas* c = GetComponent<Canvas>(); c && c->scaler_.get() == this) c->scaler_ = nullptr;
}

}  // namespace platform
