#include "vr/mainVRMode.h"

#include "ar/mainXRSettings.h"
#include "platform/core/SceneObject.h"

void mainVRMode::Start() {
    mainXRSettings* xr = mainXRSettings::instance.get();
    if (!xr) {
        // Started straight into a VR scene: the switcher the start-up scene would have left behind.
        xr = platform::SceneObject::Create("mainXRSettings")->AddComponent<mainXRSettings>();
    }
    xr->SwitchXRSettings(XRMode::VR);
}
