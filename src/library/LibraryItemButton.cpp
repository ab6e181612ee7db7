/*
 * Passes a press on to the object viewer with the button's own index, and logs a warning when
 * there is no viewer.
 */
#include "library/LibraryItemButton.h"

#include "library/ObjectViewerController.h"
#include "platform/log/Log.h"

void LibraryItemButton::Describe(platform::TypeInfo<LibraryItemButton>& t) { t.Base<InventoryItemButton>(); }

void LibraryItemButton::OnButtonSelected() {
    if (ObjectViewerController* viewer = ObjectViewerController::instance.get())
        viewer->SelectObject(index);
    else
        platform::Log::Warning("LibraryItemButton: no object viewer in the scene");
}
