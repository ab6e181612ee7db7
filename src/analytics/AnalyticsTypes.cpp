/*
 * Enters two analytics classes in the caller's type registry, under their bare class names without
 * the TesselKit::Analytics namespace.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/FirebaseDetectScene.h"
#include "analytics/FirebaseManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterAnalyticsTypes(platform::TypeRegistry& types) {
    types.Register<TesselKit::Analytics::FirebaseDetectScene>("FirebaseDetectScene");
    types.Register<TesselKit::Analytics::FirebaseManager>("FirebaseManager");
}

}  // namespace kestrel
