#pragma once
// A texture on a canvas, any texture (camera images, render textures), with a UV window.
#include <memory>

#include "platform/graphics/Texture.h"
#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RawImage : public Graphic {
public:
    static void Describe(TypeInfo<RawImage>& t);

    std::shared_ptr<Texture> texture;
    // The part of the texture shown, in UV units.
    Rect uvRect{0, 0, 1, 1};

    // Sizes the rect to the shown part of the texture in pixels.
    void SetNativeSize();
};

}  // namespace platform
