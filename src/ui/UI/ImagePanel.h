#pragma once
// A dialog's pictures: image i shows picture i, images without a picture are hidden.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

namespace TesselKit::UI {

class ImagePanel : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ImagePanel>& t);

    std::vector<platform::Ref<platform::Image>> images;

    void SetSprites(const std::vector<std::shared_ptr<platform::Sprite>>& sprites);
    // One image's picture; an index outside the list is ignored with a warning.
    void SetSprite(int index, std::shared_ptr<platform::Sprite> sprite);
};

}  // namespace TesselKit::UI
