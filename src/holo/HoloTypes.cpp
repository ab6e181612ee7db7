/*
 * Enters the three holo scene components in a type registry, each under a string equal to its
 * class name.
 */
#include "holo/HoloTypes.h"

#include "holo/bNextPrev.h"
#include "holo/dinoHolo.h"
#include "holo/dinoHolo_action.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterHoloTypes(platform::TypeRegistry& types) {
    types.Register<bNextPrev>("bNextPrev");
    types.Register<dinoHolo>("dinoHolo");
    types.Register<dinoHolo_action>("dinoHolo_action");
}

}  // namespace kestrel
