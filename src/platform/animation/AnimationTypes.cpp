/*
 * Registers the animation components with a type registry, each under a fixed string that serves
 * as its name there.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Reflection.h"

namespace platform {

void RegisterAnimationTypes(TypeRegistry& types) {
    types.Register<Animation>("Animation");
    types.Register<Animator>("Animator");
    types.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
}

}  // namespace platform
