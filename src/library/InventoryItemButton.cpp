/*
 * Fills a library button from its data record, keeping index and picture on the button.
 */
#include "library/InventoryItemButton.h"

void InventoryItemButton::Describe(platform::TypeInfo<InventoryItemButton>& t) {
    t.Field("index", &InventoryItemButton::index)
        .Field("image", &InventoryItemButton::image)
        .Field("sprite", &InventoryItemButton::sprite)
        .Method("OnButtonSelected", &InventoryItemButton::OnButtonSelected);
}

void InventoryItemButton::Initialize(const InventoryItemData& data) {
    index = data.index;
    SetSprite(data.sprite);
}

void InventoryItemButton::SetSprite(std::shared_ptr<platform::Sprite> s) {
    sprite = std::move(s);
    // The sprite is kept even without an image, so the field holds the picture either way.
    if (image) image->sprite = sprite;
}
