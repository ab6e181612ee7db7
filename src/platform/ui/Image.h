#pragma once
// A picture on a canvas: a sprite drawn whole, nine-sliced, tiled, or filled part way
// (a progress bar or a radial timer).
#include <memory>

#include "platform/graphics/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"

namespace platform {

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values by method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    static void Describe(TypeInfo<Image>& t);

    std::shared_ptr<Sprite> sprite;
    // Shown instead of sprite while set (selectable sprite swaps); not saved.
    std::shared_ptr<Sprite> overrideSprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    int fillOrigin = 0;
    // Hits count only where the sprite's alpha reaches this (0: the whole rect counts).
    float alphaHitTestMinimumThreshold = 0;
    float pixelsPerUnitMultiplier = 1;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    // Sizes the rect to the sprite's pixel size.
    void SetNativeSize();

    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const override;

    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

private:
    void SetFillAmountRef(const float& amount) { SetFillAmount(amount); }
    float fillAmount_ = 1;
};

}  // namespace platform
