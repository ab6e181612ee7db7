/*
 * Shows the loading object at start, if one is set, and loads kArScene when resetAwal is called.
 */
#include "vr/VR.h"

#include "foundation/SceneLoader.h"
#include "platform/core/SceneObject.h"

void VR::Describe(platform::TypeInfo<VR>& t) {
    t.Field("loading", &VR::loading).Field("error", &VR::error).Method("resetAwal", &VR::resetAwal);
}

void VR::Start() {
    if (loading) loading->SetActive(true);
}

void VR::resetAwal() { SceneLoader::LoadScene(kArScene, 0); }
