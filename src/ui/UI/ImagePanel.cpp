/*
 * Spreads a list of pictures over the panel's images by position, with CollectionUtility calling
 * back into SetSprite. SetSprite can also be called on its own, so it checks the index itself.
 */
#include "ui/UI/ImagePanel.h"

#include "foundation/CollectionUtility.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"

namespace TesselKit::UI {

void ImagePanel::Describe(platform::TypeInfo<ImagePanel>& t) { t.Field("images", &ImagePanel::images); }

void ImagePanel::SetSprites(const std::vector<std::shared_ptr<platform::Sprite>>& sprites) {
    CollectionUtility::SetParameters(images, sprites, [this](int i, const std::shared_ptr<platform::Sprite>& s) {
        SetSprite(i, s);
    });
}

void ImagePanel::SetSprite(int index, std::shared_ptr<platform::Sprite> sprite) {
    if (index < 0 || index >= static_cast<int>(images.size())) {
        platform::Log::Warning("ImagePanel " + gameObject().Path() + ": no image " + std::to_string(index));
        return;
    }
    if (platform::Image* image = images[index].get()) {
        // A null picture is stored like any other and replaces the old one. The field is written
        // directly, so the image is marked dirty afterwards.
        image->sprite = std::move(sprite);
        image->SetAllDirty();
    }
}

}  // namespace TesselKit::UI
