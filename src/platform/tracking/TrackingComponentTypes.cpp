/*
 * Registers the card tracking component with the type registry under the name "CardTracking".
 */
#include "platform/tracking/TrackingComponentTypes.h"

#include "platform/core/Reflection.h"
#include "platform/tracking/CardTracking.h"

namespace platform {

void RegisterTrackingTypes(TypeRegistry& types) {
    types.Register<CardTracking>("CardTracking");
}

}  // namespace platform
