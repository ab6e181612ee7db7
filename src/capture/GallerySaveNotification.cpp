/*
 * Fills the notification manager's hook with a function that subscribes a given manager to the
 * gallery saver's results, so that each result reaches SetCaptureDialog.
 */
#include "capture/GallerySaveNotification.h"

#include "capture/NativeGalleryPermission.h"
#include "ui/DialogSystem/NotificationManager.h"

namespace TesselKit {

void ConnectGallerySaveNotification() {
    TesselKit::DialogSystem::NotificationManager::connectGallerySaveResult =
        [](TesselKit::DialogSystem::NotificationManager& manager) {
            TesselKit::Gallery::NativeGalleryPermission::Instance()->onPermissionGranted.AddListener(
                &manager, [&manager](std::string type, bool isSaved) { manager.SetCaptureDialog(type, isSaved); });
        };
}

}  // namespace TesselKit
