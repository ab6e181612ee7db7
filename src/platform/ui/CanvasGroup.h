#pragma once
// Alpha, interaction and hit testing for a whole branch of UI elements at once.
#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;

class CanvasGroup : public Component {
public:
    static void Describe(TypeInfo<CanvasGroup>& t);

    float alpha = 1.f;
    bool interactable = true;
    // False lets pointers pass through the branch to what lies behind it.
    bool blocksRaycasts = true;
    // Groups above this one stop counting.
    bool ignoreParentGroups = false;

    // The product of the alphas of the enabled groups at and above `object`.
    static float AlphaOf(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
    static bool BlocksRaycasts(const SceneObject& object);
};

}  // namespace platform
