/*
 * Fills the given registry by calling each library's own registration function, first the engine's
 * modules and then the app's subsystems. A new library of components has to be added here for its
 * types to be found by name.
 */
#include "app/AppTypes.h"

#include "analytics/AnalyticsTypes.h"
#include "ar/ArTypes.h"
#include "capture/CaptureTypes.h"
#include "content/ContentTypes.h"
#include "dino/DinoTypes.h"
#include "foundation/FoundationTypes.h"
#include "holo/HoloTypes.h"
#include "library/LibraryTypes.h"
#include "localisation/LocalisationTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/ar/ArTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/tracking/TrackingComponentTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/video/VideoTypes.h"
#include "platform/xr/XrTypes.h"
#include "ui/Menus/MenuTypes.h"
#include "ui/UiTypes.h"
#include "vr/VrTypes.h"

namespace kestrel {

void RegisterAllTypes(platform::TypeRegistry& types) {
    // The engine's modules.
    platform::RegisterGraphicsTypes(types);
    platform::RegisterPhysicsTypes(types);
    platform::RegisterUiTypes(types);
    platform::RegisterAnimationTypes(types);
    platform::RegisterArTypes(types);
    platform::RegisterAudioTypes(types);
    platform::RegisterVideoTypes(types);
#ifndef KESTREL_WITHOUT_render
    // A build with KESTREL_WITHOUT_render does not register these types, so their names are
    // unknown to its registry; the two switches below work the same way.
    platform::RegisterRenderTypes(types);
#endif
#ifndef KESTREL_WITHOUT_tracking
    platform::RegisterTrackingTypes(types);
#endif
#ifndef KESTREL_WITHOUT_xr
    platform::RegisterXrTypes(types);
#endif
    // The app's subsystems, in the order they build on each other.
    kestrel::RegisterFoundationTypes(types);
    // The kestrel:: prefix is needed: platform has a RegisterUiTypes and a RegisterArTypes as
    // well, and because the argument is a platform type, an unqualified call would find both
    // functions and be ambiguous.
    kestrel::RegisterUiTypes(types);
    kestrel::RegisterMenuTypes(types);
    kestrel::RegisterContentTypes(types);
    kestrel::RegisterLocalisationTypes(types);
    kestrel::RegisterAnalyticsTypes(types);
    kestrel::RegisterArTypes(types);
    kestrel::RegisterDinoTypes(types);
    kestrel::RegisterCaptureTypes(types);
    kestrel::RegisterVrTypes(types);
    kestrel::RegisterLibraryTypes(types);
    kestrel::RegisterHoloTypes(types);
}

}  // namespace kestrel
