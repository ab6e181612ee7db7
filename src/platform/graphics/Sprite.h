#pragma once
// A sprite: a rectangle of a texture with a pivot, drawn by images and sprite renderers.
#include <memory>

#include "platform/core/Asset.h"
#include "platform/graphics/Texture.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"

namespace platform {

class Sprite final : public Asset {
public:
    // rect in texture pixels; pivot normalised (0.5, 0.5 is the centre).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = Vector2(0.5f, 0.5f),
                                          float pixelsPerUnit = 100.f, Vector4 border = Vector4());
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector4 border() const { return border_; }  // left, bottom, right, top (nine-slice)
    // Size in world units.
    Vector2 size() const { return Vector2(rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_); }

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100.f;
    Vector4 border_;
};

}  // namespace platform
