/*
 * Makes the VR components known to a type registry, each under a string equal to its class name.
 * The headers are included because Register takes the class itself as a template argument. A new
 * component needs both its include and its own line in RegisterVrTypes.
 */
#include "vr/VrTypes.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "vr/GyroCamera.h"
#include "vr/GyroController.h"
#include "vr/StereoscopicView.h"
#include "vr/VR.h"
#include "vr/btn_VR.h"
#include "vr/btn_vrScene.h"
#include "vr/gyPointer.h"
#include "vr/mainVRMode.h"
#include "vr/trex_anim.h"
#include "vr/trex_btn.h"
#include "vr/trex_sfx.h"
#include "vr/trex_view.h"
#include "vr/vrMenu.h"

namespace kestrel {

// The names are plain strings, so renaming a class leaves its registered name as it was.
void RegisterVrTypes(platform::TypeRegistry& types) {
    types.Register<GyroCamera>("GyroCamera");
    types.Register<GyroController>("GyroController");
    types.Register<StereoscopicView>("StereoscopicView");
    types.Register<VR>("VR");
    types.Register<btn_VR>("btn_VR");
    types.Register<btn_vrScene>("btn_vrScene");
    types.Register<gyPointer>("gyPointer");
    types.Register<mainVRMode>("mainVRMode");
    types.Register<trex_anim>("trex_anim");
    types.Register<trex_btn>("trex_btn");
    types.Register<trex_sfx>("trex_sfx");
    types.Register<trex_view>("trex_view");
    types.Register<vrMenu>("vrMenu");
}

}  // namespace kestrel
