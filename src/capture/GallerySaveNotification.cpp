// The notification manager shows every gallery save: it sits below this subsystem, so the
// subscription is made from here.
#include "capture/NativeGalleryPermission.h"
#include "ui/DialogSystem/NotificationManager.h"

namespace {

const bool kConnected = [] {
    TesselKit::DialogSystem::NotificationManager::connectGallerySaveResult =
        [](TesselKit::DialogSystem::NotificationManager& manager) {
            TesselKit::Gallery::NativeGalleryPermission::Instance()->onPermissionGranted.AddListener(
                &manager, [&manager](std::string type, bool isSaved) { manager.SetCaptureDialog(type, isSaved); });
        };
    return true;
}();

}  // namespace
