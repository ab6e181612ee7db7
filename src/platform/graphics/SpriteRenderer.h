#pragma once
// Draws a sprite in the world, tinted and optionally mirrored, in the object's XY plane.
#include <memory>

#include "platform/graphics/Renderer.h"
#include "platform/math/Color.h"

namespace platform {

class Sprite;

class SpriteRenderer : public Renderer {
public:
    static void Describe(TypeInfo<SpriteRenderer>& t);

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white;
    bool flipX = false;
    bool flipY = false;

    // The sprite's rectangle in world units around its pivot; flat in z.
    Bounds localBounds() const override;
};

}  // namespace platform
