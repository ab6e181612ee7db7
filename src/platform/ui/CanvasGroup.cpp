/*
 * Combines the settings of the groups on an object and its ancestors, walking the parents on each
 * query with nothing cached. An object with no enabled group gets alpha 1 and true for both flags.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/Reflection.h"

namespace platform {

void CanvasGroup::Describe(TypeInfo<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {

// Calls fn for each enabled group from `object` upwards until one ignores its parents.
template <class Fn>
void ForGroups(const SceneObject& object, Fn fn) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!fn(*g)) return;
            // Only noted here and acted on after the loop, so other groups on the same object
            // still count.
            stop |= g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::AlphaOf(const SceneObject& object) {
    float a = 1.f;
    ForGroups(object, [&a](CanvasGroup& g) {
        // Alphas multiply: 0.5 inside 0.5 gives 0.25.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool ok = true;
    // The assignment is also the return value, so the first group that says false ends the walk
    // with that answer.
    ForGroups(object, [&ok](CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject& object) {
    bool ok = true;
    ForGroups(object, [&ok](CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace platform
