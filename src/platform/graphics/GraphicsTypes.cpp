/*
 * Makes the graphics component classes known to the type registry, each under a string that
 * matches its class name; the base Renderer is registered as well as the two renderers built on
 * it.
 */
#include "platform/graphics/GraphicsTypes.h"

#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/SpriteRenderer.h"

namespace platform {

void RegisterGraphicsTypes(TypeRegistry& types) {
    types.Register<Camera>("Camera");
    types.Register<Light>("Light");
    types.Register<MeshFilter>("MeshFilter");
    types.Register<MeshRenderer>("MeshRenderer");
    types.Register<Renderer>("Renderer");
    types.Register<SpriteRenderer>("SpriteRenderer");
}

}  // namespace platform
