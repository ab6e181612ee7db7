/*
 * Pairs a press with its release through prsd: dragging off clears it, so only a release that
 * still finds it set changes the interface. That release also clears the shared front-camera flag
 * and the two static animation flags of btn_menu.
 */
#include "ar/btn_ARVR.h"

#include "ar/mainFeatures.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "ui/btn_menu.h"

void btn_ARVR::Describe(platform::TypeInfo<btn_ARVR>& t) {
    t.Field("menu", &btn_ARVR::menu)
        .Field("go2D", &btn_ARVR::go2D)
        .Field("bBack", &btn_ARVR::bBack)
        .Field("prsd", &btn_ARVR::prsd)
        .Method("hilangkan", &btn_ARVR::hilangkan);
}

void btn_ARVR::OnRelease() {
    if (!prsd) return;
    prsd = false;
    menuFrontCameraFlag = false;
    btn_menu::animate1 = false;
    btn_menu::animate2 = false;
    if (platform::Transform* m = menu.get()) {
        m->gameObject().SetActive(false);
        if (m->childCount() > 0) m->GetChild(0)->gameObject().SetActive(false);
    }
    if (go2D) go2D->gameObject().SetActive(false);
    if (bBack) bBack->gameObject().SetActive(true);
}

// Hides the parent object, and this button with it; an object without a parent is left as it is.
void btn_ARVR::hilangkan() {
    if (platform::SceneObject* p = gameObject().parent()) p->SetActive(false);
}
