#pragma once
// The shapes UI pictures are drawn as, in the element's own rect space: whole, nine-sliced,
// tiled and filled images and raw images with a UV window. No GL here (testable alone).
#include <cstdint>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Image.h"

namespace platform::render {

struct UiVertex {
    Vector2 position;
    Vector2 uv;
};

struct UiShape {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;

    // A rectangle with its UV rectangle (bottom-left, top-left, top-right, bottom-right).
    void AddQuad(const Rect& r, const Rect& uv);
    // A convex polygon as a fan around its first vertex.
    void AddFan(const std::vector<UiVertex>& polygon);
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// The most tiles one tiled image is cut into; beyond this the tiles grow.
inline constexpr int kMaxTiles = 4096;

// The texture area of a sprite in UV units (the whole texture without a sprite or texture).
Rect SpriteUv(const Sprite* sprite);

// `rect` shrunk around the pivot to the sprite's aspect (preserveAspect).
Rect PreserveAspect(const Rect& rect, Vector2 pivot, const Sprite& sprite);

// The shape of an Image in `rect` (its rect in local space).
void BuildImage(const Image& image, const Rect& rect, UiShape& out);

// A filled image's shape: the part of `rect` that `amount` (0..1) of the fill covers.
void BuildFilled(const Rect& rect, const Rect& uv, Image::FillMethod method, int origin, bool clockwise, float amount,
                 UiShape& out);

// A nine-sliced image: `border` in rect units (left, bottom, right, top), `uvBorder` in UV units.
void BuildSliced(const Rect& rect, const Rect& uv, Vector4 border, Vector4 uvBorder, bool fillCenter, UiShape& out);

// The sprite repeated at `tile` size from the rect's bottom-left corner, the last row and column cut.
void BuildTiled(const Rect& rect, const Rect& uv, Vector2 tile, UiShape& out);

}  // namespace platform::render
