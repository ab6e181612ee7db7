/*
 * Lays out a tree in four walks, calculating and then setting widths, then the same for heights,
 * and skips any inactive object with everything below it.
 */
#include "platform/ui/LayoutRebuilder.h"

#include <vector>

#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

template <class I>
std::vector<I*> Enabled(const SceneObject& o) {
    std::vector<I*> out;
    for (const auto& c : o.components())
        if (auto* i = dynamic_cast<I*>(c.get()); i && c->isActiveAndEnabled()) out.push_back(i);
    return out;
}

void Calculate(const SceneObject& o, int axis) {
    if (!o.activeInHierarchy()) return;
    for (const auto& child : o.children()) Calculate(*child, axis);
    for (ILayoutElement* e : Enabled<ILayoutElement>(o)) {
        if (axis == 0) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}

void Set(const SceneObject& o, int axis) {
    if (!o.activeInHierarchy()) return;
    auto run = [axis](ILayoutController* c) {
        if (axis == 0) c->SetLayoutHorizontal();
        else c->SetLayoutVertical();
    };
    // Self controllers go first because a group on the same object reads its own rect to place its
    // children.
    for (ILayoutSelfController* c : Enabled<ILayoutSelfController>(o)) run(c);
    // Self controllers are ILayoutControllers too, so without the check they would run twice.
    for (ILayoutController* c : Enabled<ILayoutController>(o))
        if (!dynamic_cast<ILayoutSelfController*>(c)) run(c);
    for (const auto& child : o.children()) Set(*child, axis);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    root.SyncTree();
    const SceneObject& o = root.gameObject();
    Calculate(o, 0);
    // Widths are final before heights are calculated, so a height that depends on the width sees
    // the new one.
    Set(o, 0);
    Calculate(o, 1);
    Set(o, 1);
}

}  // namespace platform
