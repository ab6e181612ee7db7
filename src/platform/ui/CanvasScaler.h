#pragma once
// Sets the scale factor of a screen-space canvas from the screen size: constant pixels, or
// scaled against a reference resolution matching width, height or a mix of the two.
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace platform {

template <class T> class TypeInfo;

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    static void Describe(TypeInfo<CanvasScaler>& t);

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.f;  // ConstantPixelSize
    Vector2 referenceResolution{800.f, 600.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight = 0.f;
    float referencePixelsPerUnit = 100.f;
    float fallbackScreenDPI = 96.f;
    float defaultSpriteDPI = 96.f;

    // The canvas scale for a screen of this size (and density, for the physical mode).
    float ScaleFactorFor(Vector2 screenSize, float dpi) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
