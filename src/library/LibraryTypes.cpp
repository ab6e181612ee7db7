/*
 * Lists the library's components with the type registry, pairing a C++ class with the string that
 * scene files use for it. The strings are part of the scene format: when a class is renamed, its
 * string has to stay as it is for existing scenes. Plain data classes such as LibraryInfoData are
 * not components and have no entry.
 */
#include "library/LibraryTypes.h"

#include "library/InventoryItemButton.h"
#include "library/LibraryContentManager.h"
#include "library/LibraryInfoController.h"
#include "library/LibraryItemButton.h"
#include "library/LibraryItemContainer.h"
#include "library/ObjectViewerController.h"
#include "library/SidebarItemButton.h"
#include "library/SwipeControl.h"
#include "library/btn_libs.h"
#include "library/btn_setLib.h"
#include "library/gridFitter.h"
#include "library/mainInfo.h"
#include "library/mainLibs.h"
#include "library/slider.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterLibraryTypes(platform::TypeRegistry& types) {
    // This class is abstract, as OnButtonSelected is pure virtual, so no object of exactly this
    // type can exist; LibraryItemButton below implements it.
    types.Register<InventoryItemButton>("InventoryItemButton");
    types.Register<LibraryContentManager>("LibraryContentManager");
    types.Register<LibraryInfoController>("LibraryInfoController");
    types.Register<LibraryItemButton>("LibraryItemButton");
    types.Register<LibraryItemContainer>("LibraryItemContainer");
    types.Register<ObjectViewerController>("ObjectViewerController");
    types.Register<SidebarItemButton>("SidebarItemButton");
    types.Register<SwipeControl>("SwipeControl");
    types.Register<btn_libs>("btn_libs");
    types.Register<btn_setLib>("btn_setLib");
    types.Register<gridFitter>("gridFitter");
    types.Register<mainInfo>("mainInfo");
    types.Register<mainLibs>("mainLibs");
    types.Register<slider>("slider");
}

}  // namespace kestrel
