/*
 * Passes the feature menu's choices on: the headset entry goes to mainXRSettings, the scene
 * entries go to SceneLoader under the name they are given. Start removes the headset entry on
 * devices named as an iPad.
 */
#include "ar/mainFeatures.h"

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "ar/mainXRSettings.h"
#include "foundation/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/device/SystemInfo.h"

void mainFeatures::Describe(platform::TypeInfo<mainFeatures>& t) {
    t.Field("gARVR", &mainFeatures::gARVR)
        .Method("bARVR", &mainFeatures::bARVR)
        .Method("bSWSC", &mainFeatures::bSWSC)
        .Method("bSWSCunlckd", &mainFeatures::bSWSCunlckd);
}

void mainFeatures::Start() {
    // Case-sensitive, anywhere in the name the user gave the device.
    if (gARVR && platform::SystemInfo::deviceName().find("iPad") != std::string::npos) gARVR->SetActive(false);
}

// Without a mainXRSettings instance only the front-camera flag is cleared and the view stays as it
// is.
void mainFeatures::bARVR() {
    if (menuFrontCameraFlag) menuFrontCameraFlag = false;
    if (mainXRSettings* xr = mainXRSettings::instance.get()) xr->SwitchXRSettings(XRMode::ARVR);
}

void mainFeatures::bSWSC(std::string s) { SceneLoader::LoadScene(s, 0); }

// The same scene change as bSWSC, with the selection reported before the load is requested.
void mainFeatures::bSWSCunlckd(std::string s) {
    TesselKit::Analytics::FirebaseManager::CurrentAnalytics().SelectedScreenVRMode();
    bSWSC(std::move(s));
}
