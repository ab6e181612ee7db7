#include "library/SidebarItemButton.h"
