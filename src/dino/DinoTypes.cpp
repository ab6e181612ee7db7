#include "dino/DinoTypes.h"

#include "dino/ComparisonButton.h"
#include "dino/ComparisonObjectController.h"
#include "dino/MoveControl.h"
#include "dino/ObjSclPanCtrlr.h"
#include "dino/RotationControl.h"
#include "dino/Rottttt.h"
#include "dino/VJHandler.h"
#include "dino/Zoom.h"
#include "dino/ZoomControl.h"
#include "dino/bDino.h"
#include "dino/btn_FFact.h"
#include "dino/btn_Rot90.h"
#include "dino/btn_action.h"
#include "dino/btn_comparison.h"
#include "dino/btn_drive.h"
#include "dino/btn_skeleton.h"
#include "dino/gloLookAt.h"
#include "dino/hitTest.h"
#include "dino/magSize.h"
#include "dino/mainAnim.h"
#include "dino/mainAnimatr.h"
#include "dino/mainVDesc.h"
#include "dino/pakeRim.h"
#include "dino/shadSwtch.h"
#include "dino/smFllow.h"
#include "dino/tCeuh.h"
#include "dino/tap_dino.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterDinoTypes(platform::TypeRegistry& types) {
    types.Register<ComparisonButton>("ComparisonButton");
    types.Register<ComparisonObjectController>("ComparisonObjectController");
    types.Register<MoveControl>("MoveControl");
    types.Register<ObjSclPanCtrlr>("ObjSclPanCtrlr");
    types.Register<RotationControl>("RotationControl");
    types.Register<Rottttt>("Rottttt");
    types.Register<VJHandler>("VJHandler");
    types.Register<Zoom>("Zoom");
    types.Register<ZoomControl>("ZoomControl");
    types.Register<bDino>("bDino");
    types.Register<btn_FFact>("btn_FFact");
    types.Register<btn_Rot90>("btn_Rot90");
    types.Register<btn_action>("btn_action");
    types.Register<btn_comparison>("btn_comparison");
    types.Register<btn_drive>("btn_drive");
    types.Register<btn_skeleton>("btn_skeleton");
    types.Register<gloLookAt>("gloLookAt");
    types.Register<hitTest>("hitTest");
    types.Register<magSize>("magSize");
    types.Register<mainAnim>("mainAnim");
    types.Register<mainAnimatr>("mainAnimatr");
    types.Register<mainVDesc>("mainVDesc");
    types.Register<pakeRim>("pakeRim");
    types.Register<shadSwtch>("shadSwtch");
    types.Register<smFllow>("smFllow");
    types.Register<tCeuh>("tCeuh");
    types.Register<tap_dino>("tap_dino");
}

}  // namespace kestrel
