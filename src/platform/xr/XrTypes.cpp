/*
 * Registers the stereo view component in the type registry under the name "StereoView".
 */
#include "platform/xr/XrTypes.h"

#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"
#include "platform/xr/StereoView.h"

namespace platform {

void RegisterXrTypes(TypeRegistry& types) {
    types.Register<StereoView>("StereoView");
}

}  // namespace platform
