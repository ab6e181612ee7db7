/*
 * Enters the classes of the AR scenes in the type registry it is handed, each under a name spelled
 * like the class. It keeps no state of its own, and the headers are included because Register is
 * instantiated with each class.
 */
#include "ar/ArTypes.h"

#include "ar/ARMode.h"
#include "ar/DisableMode.h"
#include "ar/EasyARImageTargetBehaviour.h"
#include "ar/EasyARSurfaceTrackingBehaviour.h"
#include "ar/ImageTargetBehaviour.h"
#include "ar/ImageTargetDinoData.h"
#include "ar/LerpImageTarget.h"
#include "ar/MarkerLogger.h"
#include "ar/Pos2D.h"
#include "ar/btn_ARVR.h"
#include "ar/mainFeatures.h"
#include "ar/mainXRSettings.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

// DinoSelectable is absent because it is abstract: OnTapDino has no body there, so no object of it
// can be made.
void RegisterArTypes(platform::TypeRegistry& types) {
    types.Register<ARMode>("ARMode");
    types.Register<DisableMode>("DisableMode");
    types.Register<EasyARImageTargetBehaviour>("EasyARImageTargetBehaviour");
    types.Register<EasyARSurfaceTrackingBehaviour>("EasyARSurfaceTrackingBehaviour");
    types.Register<ImageTargetBehaviour>("ImageTargetBehaviour");
    types.Register<ImageTargetDinoData>("ImageTargetDinoData");
    types.Register<LerpImageTarget>("LerpImageTarget");
    types.Register<MarkerLogger>("MarkerLogger");
    types.Register<Pos2D>("Pos2D");
    types.Register<btn_ARVR>("btn_ARVR");
    types.Register<mainFeatures>("mainFeatures");
    types.Register<mainXRSettings>("mainXRSettings");
}

}  // namespace kestrel
