#include "platform/graphics/SpriteRenderer.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"

namespace platform {

void SpriteRenderer::Describe(TypeInfo<SpriteRenderer>& t) {
    t.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
}

Bounds SpriteRenderer::localBounds() const {
    if (!sprite) return Bounds();
    const Vector2 size = sprite->size();
    Vector2 pivot = sprite->pivot();
    // Mirroring turns the picture about the pivot, so the pivot moves to the other side.
    if (flipX) pivot.x = 1.f - pivot.x;
    if (flipY) pivot.y = 1.f - pivot.y;
    const Vector3 center((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0.f);
    return Bounds(center, Vector3(size.x, size.y, 0.f));
}

}  // namespace platform
