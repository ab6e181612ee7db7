#pragma once
// Fills a list of UI elements from a list of data: element i gets data i and is shown; elements
// without data are hidden. Elements are components or scene objects, as pointers or Refs.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace TesselKit {

class CollectionUtility {
public:
    // `modifierCallback(index, data)` is any callable (or nullptr / an empty std::function).
    template <class R, class M, class F = std::nullptr_t>
    static std::vector<R>& SetParameters(std::vector<R>& receiver, const std::vector<M>& modifier,
                                         F&& modifierCallback = nullptr) {
        for (std::size_t i = 0; i < receiver.size(); ++i) {
            if (i < modifier.size()) {
                if constexpr (!std::is_same_v<std::decay_t<F>, std::nullptr_t>) {
                    if (Callable(modifierCallback)) modifierCallback(static_cast<int>(i), modifier[i]);
                }
                SetActive(receiver, static_cast<int>(i), true);
            } else {
                SetActive(receiver, static_cast<int>(i), false);
            }
        }
        return receiver;
    }

    // Shows or hides element `index`'s object, only when its state differs; an index outside the
    // list or a vanished element is skipped.
    template <class E>
    static void SetActive(std::vector<E>& collection, int index, bool isActive) {
        if (index < 0 || index >= static_cast<int>(collection.size())) return;
        platform::SceneObject* o = ObjectOf(collection[index]);
        if (o && o->activeSelf() != isActive) o->SetActive(isActive);
    }

private:
    template <class F>
    static bool Callable(const F& f) {
        if constexpr (std::is_constructible_v<bool, const F&>) return static_cast<bool>(f);
        else return true;
    }
    static platform::SceneObject* ObjectOf(platform::SceneObject* o) { return o; }
    template <class T>
    static platform::SceneObject* ObjectOf(const platform::Ref<T>& r) {
        return ObjectOf(r.get());
    }
    template <class T>
    static platform::SceneObject* ObjectOf(T* p) {
        if constexpr (std::is_base_of_v<platform::Component, T>) return p ? &p->gameObject() : nullptr;
        else return p;
    }
};

}  // namespace TesselKit
