#pragma once
// One item of the library's list: a press asks the object viewer to select its index.
#include "library/InventoryItemButton.h"

class LibraryItemButton : public InventoryItemButton {
public:
    static void Describe(platform::TypeInfo<LibraryItemButton>& t);
    void OnButtonSelected() override;
};
