#pragma once
// Marks a button of the library's side bar; it has no behaviour of its own.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class SidebarItemButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<SidebarItemButton>&) {}
};
