/*
 * Puts the render module's component types into the given registry, each under the name scene
 * files use.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/Reflection.h"
#include "platform/render/CameraBackground.h"
#include "platform/render/ModelInstance.h"

namespace platform {

void RegisterRenderTypes(TypeRegistry& types) {
    types.Register<CameraBackground>("CameraBackground");
    types.Register<ModelInstance>("ModelInstance");
}

}  // namespace platform
