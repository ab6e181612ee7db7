/*
 * Hides the menu and its first child and loads kScene, but only for a release whose press began
 * here and was not dragged off.
 */
#include "vr/btn_VR.h"

#include "foundation/SceneLoader.h"
#include "platform/core/SceneObject.h"

void btn_VR::Describe(platform::TypeInfo<btn_VR>& t) { t.Field("prsd", &btn_VR::prsd).Field("menu", &btn_VR::menu); }

void btn_VR::OnRelease() {
    if (!prsd) return;
    prsd = false;
    if (menu) {
        menu->gameObject().SetActive(false);
        if (menu->childCount() > 0) menu->GetChild(0)->gameObject().SetActive(false);
    }
    SceneLoader::LoadScene(kScene, 0);
}
