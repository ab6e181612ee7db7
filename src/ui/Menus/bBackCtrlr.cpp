/*
 * Polls the Escape key on each update and routes its release to one of two ways back, chosen by
 * `bMode`. Both load `scName`; they differ in the state they reset and in the mode passed to
 * SceneLoader, 1 to add the scene and 0 to replace.
 */
#include "ui/Menus/bBackCtrlr.h"

#include "ar/mainFeatures.h"
#include "ar/mainXRSettings.h"
#include "foundation/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

void bBackCtrlr::Describe(platform::TypeInfo<bBackCtrlr>& t) {
    t.Field("bMode", &bBackCtrlr::bMode)
        .Field("scName", &bBackCtrlr::scName)
        .Method("bBackSWSC", &bBackCtrlr::bBackSWSC)
        .Method("bBackARVR", &bBackCtrlr::bBackARVR)
        .Method("LoadScene", &bBackCtrlr::LoadScene);
}

void bBackCtrlr::Update() {
    if (!platform::Input::GetKeyUp(platform::KeyCode::Escape)) return;
    if (bMode == backMode::ARVR) bBackARVR();
    else bBackSWSC();
}

void bBackCtrlr::bBackSWSC() {
    // The XR settings object may be absent; the scene is loaded all the same.
    if (mainXRSettings* xr = mainXRSettings::instance.get()) xr->ResetVR();
    SceneLoader::LoadScene(scName, 1);
}

void bBackCtrlr::LoadScene() { SceneLoader::LoadScene(scName, 1); }

void bBackCtrlr::bBackARVR() {
    // The flag is static and would outlive this scene, so it is cleared on the way out.
    mainFeatures::onARVR = false;
    SceneLoader::LoadScene(scName, 0);
    gameObject().SetActive(false);
}
