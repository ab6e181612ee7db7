/*
 * Makes the image-target component known to the type registry by name.
 */
#include "platform/ar/ArTypes.h"

#include "platform/ar/ImageTarget.h"
#include "platform/core/Reflection.h"

namespace platform {

void RegisterArTypes(TypeRegistry& types) {
    types.Register<ImageTarget>("ImageTarget");
}

}  // namespace platform
