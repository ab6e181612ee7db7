#include "ar/ARMode.h"

#include "ar/mainXRSettings.h"
#include "platform/core/SceneObject.h"

void ARMode::Start() {
    mainXRSettings* xr = mainXRSettings::instance.get();
    if (!xr) {
        // Started straight into this scene (no start-up scene before it): the switcher the
        // start-up scene would have left behind.
        platform::SceneObject* o = platform::SceneObject::Create("mainXRSettings");
        xr = o->AddComponent<mainXRSettings>();
    }
    xr->SwitchXRSettings(XRMode::AR);
}
