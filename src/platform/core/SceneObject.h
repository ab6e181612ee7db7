#pragma once
// A scene object: name, tag, active flag, a Transform, components and children.
// A scene owns its root objects, an object its children and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

class Scene;
class Transform;

class SceneObject final : public Object {
public:
    // Creates a live object at the root of the active scene (Awake runs as components are added).
    static SceneObject* Create(std::string name = "New Object");
    // Creates a detached object (not in any scene); nothing runs until it is attached.
    static std::unique_ptr<SceneObject> CreateDetached(std::string name, bool rectTransform = false);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // "Menu/Button": a descendant by names, inactive ones included.
    SceneObject* FindChild(std::string_view path) const;
    // Path from the scene root, e.g. "/Canvas/Menu".
    std::string Path() const;

    template <class T, class... Args> T* AddComponent(Args&&... args);
    Component* AddComponent(std::string_view typeName);
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;

    // Calls the named method (no arguments) on every component of this object and of its
    // active children; returns how many were called.
    int BroadcastMessage(const std::string& method);
    // The same on this object only.
    int SendMessage(const std::string& method);

    // Global look-ups among active objects of the loaded scenes.
    static SceneObject* Find(std::string_view nameOrPath);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag);

    // --- engine internals ---
    bool IsLive() const { return scene_ != nullptr; }
    // Moves ownership of `child` under this object (keeps child's local pose).
    void AdoptChild(std::unique_ptr<SceneObject> child, int index = -1);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);
    void SetSceneRecursive(Scene* scene);
    // Runs Awake/OnEnable of a freshly attached tree that is active, in hierarchy order.
    void ActivateTree();
    void DeactivateTree(bool stopRoutines);
    void DestroyComponentNow(Component* c);
    // OnDisable and OnDestroy of the whole tree, routines and delayed actions stopped; once.
    void RunDestroyCallbacks();
    void ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);

private:
    friend class Transform;
    friend class Scene;
    explicit SceneObject(std::string name, bool rectTransform);
    void ReplaceTransform(std::unique_ptr<Transform> t);
    Component* Attach(std::unique_ptr<Component> c);

    void RefreshActive();
    void MarkDestroying();

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

// Destruction takes effect at the end of the frame (or after `delay` seconds).
void Destroy(SceneObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
// Keeps a root object (or the root of the given object) across scene loads.
void DontDestroyOnLoad(SceneObject* object);

// --- templates ---

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : children_) {
        auto sub = child->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return owner_->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return owner_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return owner_->GetComponentsInChildren<T>(inc);
}

}  // namespace platform
