/*
 * Enters the menu components in the type registry. The registered names are plain strings, so
 * renaming a class does not rename its entry.
 */
#include "ui/Menus/MenuTypes.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "ui/Menus/bBackCtrlr.h"
#include "ui/Menus/btn_menu1.h"
#include "ui/Menus/mainTools.h"

namespace kestrel {

void RegisterMenuTypes(platform::TypeRegistry& types) {
    types.Register<bBackCtrlr>("bBackCtrlr");
    types.Register<btn_menu1>("btn_menu1");
    types.Register<mainTools>("mainTools");
}

}  // namespace kestrel
