#pragma once
// What one item button of the library shows: its index, its identifier and its picture.
#include <memory>
#include <string>

#include "platform/graphics/Sprite.h"

struct InventoryItemData {
    int index = 0;
    std::string identifier;
    std::shared_ptr<platform::Sprite> sprite;
};
