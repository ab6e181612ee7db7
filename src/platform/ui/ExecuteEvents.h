#pragma once
// Sending an event to the handler components of an object, or of the nearest ancestor that has one:
//
//   ExecuteEvents::Execute(go, data, &IPointerClickHandler::OnPointerClick);
//   SceneObject* h = ExecuteEvents::ExecuteHierarchy(go, data, &IPointerDownHandler::OnPointerDown);
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/EventHandlers.h"

namespace platform::ExecuteEvents {

// Enabled components of an active object that implement H.
template <class H>
std::vector<H*> HandlersOn(const SceneObject* target) {
    std::vector<H*> out;
    if (!target || !target->activeInHierarchy()) return out;
    for (const auto& c : target->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

template <class H>
bool CanHandle(const SceneObject* target) {
    return !HandlersOn<H>(target).empty();
}

// The object itself or its nearest ancestor that can handle H; null when none can.
template <class H>
SceneObject* GetEventHandler(SceneObject* root) {
    for (SceneObject* o = root; o; o = o->parent())
        if (CanHandle<H>(o)) return o;
    return nullptr;
}

// Calls every handler on the object; true when there was one.
template <class H, class D, class A>
bool Execute(SceneObject* target, A& data, void (H::*fn)(D&)) {
    static_assert(std::is_base_of_v<D, A>);
    const auto handlers = HandlersOn<H>(target);
    for (H* h : handlers) {
        // A handler may disable a later one on the same object.
        if (auto* c = dynamic_cast<Component*>(h); c && !c->isActiveAndEnabled()) continue;
        (h->*fn)(data);
    }
    return !handlers.empty();
}

// Executes on the first object from `root` upwards that has a handler; returns it (or null).
template <class H, class D, class A>
SceneObject* ExecuteHierarchy(SceneObject* root, A& data, void (H::*fn)(D&)) {
    for (SceneObject* o = root; o; o = o->parent())
        if (Execute(o, data, fn)) return o;
    return nullptr;
}

}  // namespace platform::ExecuteEvents
