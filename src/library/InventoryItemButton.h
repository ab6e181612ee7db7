#pragma once
// Base of the library's item buttons: an index and a picture, and what a press of it does.
#include <memory>

#include "library/InventoryItemData.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"

class InventoryItemButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<InventoryItemButton>& t);

    int index = 0;
    platform::Ref<platform::Image> image;
    std::shared_ptr<platform::Sprite> sprite;

    virtual void OnButtonSelected() = 0;
    // Takes the index and picture of `data`.
    void Initialize(const InventoryItemData& data);
    // Shows `s` on the image and keeps it.
    void SetSprite(std::shared_ptr<platform::Sprite> s);
};
