#include "library/SidebarItemButton.h"

KESTREL_COMPONENT(SidebarItemButton);
