#pragma once
// The notification manager shows every gallery save: it sits below this subsystem, so the app's
// start-up makes the subscription through this.
namespace TesselKit {

void ConnectGallerySaveNotification();

}  // namespace TesselKit
