/*
 * Keeps the object tree and decides when component callbacks run. An object owns its children and
 * its components, with the transform first; the links to parent and scene own nothing.
 * activeInHierarchy_ is worked out from the object's own flag and its parents, and a change on a
 * live object runs enable or disable callbacks down the tree. Since callbacks can add or remove
 * components and children, the walks that call them go over snapshots. Destruction takes two
 * steps: RunDestroyCallbacks makes the calls while the tree is whole, then the owner frees it
 * silently.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// A callback that adds to or removes from the live vector would break a loop over it. The copy
// leaves out entries added during the walk and keeps nothing alive.
template <class T>
std::vector<T*> Snapshot(const std::vector<std::unique_ptr<T>>& v) {
    std::vector<T*> out;
    out.reserve(v.size());
    for (auto& p : v) out.push_back(p.get());
    return out;
}

void MarkDirty() {
    if (Engine::HasCurrent()) Engine::Current().MarkUpdateListsDirty();
}

}  // namespace

SceneObject::SceneObject(std::string name, bool rectTransform) {
    name_ = std::move(name);
    std::unique_ptr<Component> t;
    if (rectTransform) {
        if (const TypeInfoBase* info = TypeRegistry::Instance().Find("RectTransform")) t = info->Create();
    }
    if (!t) t = std::make_unique<Transform>();
    t->owner_ = this;
    transform_ = static_cast<Transform*>(t.get());
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, then components; nothing is called back here (see Engine::FlushDestroyed).
    children_.clear();
    components_.clear();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name, bool rectTransform) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name), rectTransform));
}

SceneObject* SceneObject::Create(std::string name) {
    SceneManager& scenes = Engine::Current().scenes();
    if (scenes.closing())
        Log::Warning("Object '" + name + "' was made while the scenes closed; it is destroyed");
    auto object = CreateDetached(std::move(name));
    SceneObject* raw = scenes.ActiveOrDefault().AddRoot(std::move(object));
    raw->ActivateTree();
    return raw;
}

// Writing slot 0 frees the old transform, so its local values are copied and transform_ is
// repointed first. Pointers to the old transform held elsewhere go stale.
void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    t->owner_ = this;
    t->localPosition_ = transform_->localPosition_;
    t->localRotation_ = transform_->localRotation_;
    t->localScale_ = transform_->localScale_;
    transform_ = t.get();
    components_[0] = std::move(t);
}

// Updates flags only and calls nothing back. With a parent off, a child whose own flag is on reads
// as inactive, but it keeps that flag and so comes back on with the parent.
void SceneObject::RefreshActive() {
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    activeInHierarchy_ = activeSelf_ && parentActive;
    for (auto& c : children_) c->RefreshActive();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    RefreshActive();
    if (!IsLive() || was == activeInHierarchy_) return;
    if (activeInHierarchy_) ActivateTree();
    else DeactivateTree(true);
    MarkDirty();
}

// Runs an object before its children, and each component's Awake and enable as a pair: with
// components A and B, A wakes and enables before B wakes. A callback may switch this object off or
// move a child away, so both are checked again at each step.
void SceneObject::ActivateTree() {
    if (!activeInHierarchy_ || IsDestroying()) return;
    for (Component* c : Snapshot(components_)) {
        if (!activeInHierarchy_) return;  // a callback deactivated us
        c->DoAwake();
        if (activeInHierarchy_) c->DoEnable();
    }
    for (SceneObject* child : Snapshot(children_)) {
        if (!activeInHierarchy_) return;
        if (child->parent_ == this) child->ActivateTree();
    }
    MarkDirty();
}

// The active flags are not tested, because SetActive has already cleared them when it calls this;
// DoDisable therefore reaches inactive descendants too.
void SceneObject::DeactivateTree(bool stopRoutines) {
    for (Component* c : Snapshot(components_)) {
        c->DoDisable();
        if (stopRoutines) c->StopAllRoutines();
    }
    for (SceneObject* child : Snapshot(children_))
        if (child->parent_ == this) child->DeactivateTree(stopRoutines);
    MarkDirty();
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // On a detached or inactive object the callbacks wait for a later ActivateTree. Awake may
    // itself switch the object off, hence the second test before enabling.
    if (IsLive() && activeInHierarchy_) {
        raw->DoAwake();
        if (activeInHierarchy_) raw->DoEnable();
    }
    MarkDirty();
    return raw;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    return Attach(std::move(component));
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const TypeInfoBase* info = TypeRegistry::Instance().Find(typeName);
    if (!info || !info->CanCreate()) {
        Log::Error("Cannot add component: unknown type \"" + std::string(typeName) + "\"");
        return nullptr;
    }
    auto c = info->Create();
    // Set before Attach, which may run Awake at once.
    c->type_ = info;
    return Attach(std::move(c));
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const TypeInfoBase* info = TypeRegistry::Instance().Find(typeName);
    if (!info) return nullptr;
    for (auto& c : components_) {
        const TypeInfoBase* t = c->Type();
        if (t && t->IsA(info) && !c->destroyed_) return c.get();
    }
    return nullptr;
}

void SceneObject::DestroyComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end() || c->destroyed_) return;
    // The flags are set before the callbacks, so a nested call for the same component returns at
    // the test above. Routines and invokes are stopped last, which also ends those that OnDestroy
    // started.
    c->destroying_ = true;
    c->destroyed_ = true;
    c->DoDisable();
    if (c->awoken_) c->OnDestroy();
    c->StopAllRoutines();
    c->CancelInvoke();
    // Callbacks may have added components: find it again.
    it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
    MarkDirty();
}

void SceneObject::MarkDestroying() {
    destroying_ = true;
    for (auto& c : components_) c->destroying_ = true;
    for (auto& child : children_) child->MarkDestroying();
}

void SceneObject::RunDestroyCallbacks() {
    // The whole tree is marked first: from here on nothing below starts routines or asks for
    // its own destruction again.
    MarkDestroying();
    DeactivateTree(true);
    // Inactive objects are included, so a component that woke and was later switched off still
    // gets OnDestroy, while one that never woke gets none. The exchange sets destroyed_ before the
    // call, so a repeated pass does not call it twice.
    ForEachComponent(
        [](Component& c) {
            if (std::exchange(c.destroyed_, true)) return;  // ran already
            if (c.awoken_) c.OnDestroy();
            c.StopAllRoutines();
            c.CancelInvoke();
        },
        true);
}

// An object comes before its children. Returning at an inactive object skips its whole branch,
// which loses nothing because no object below it can be active.
void SceneObject::ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    for (Component* c : Snapshot(components_)) fn(*c);
    for (SceneObject* child : Snapshot(children_)) child->ForEachComponent(fn, includeInactive);
}

int SceneObject::SendMessage(const std::string& method) {
    int called = 0;
    for (Component* c : Snapshot(components_))
        if (!c->destroyed_ && c->CallMethod(method)) ++called;
    return called;
}

int SceneObject::BroadcastMessage(const std::string& method) {
    if (!activeInHierarchy_) return 0;
    int called = SendMessage(method);
    for (SceneObject* child : Snapshot(children_))
        if (child->activeInHierarchy_) called += child->BroadcastMessage(method);
    return called;
}

// Follows one part per turn and skips empty parts, so "/Arm//Hand" equals "Arm/Hand" and an empty
// path gives this object. It does not back up: with two children named Arm and a Hand only under
// the second, the result is null. Inactive children are found too.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (auto& c : node->children_)
            if (c->name() == part) {
                next = c.get();
                break;
            }
        node = next;
    }
    return const_cast<SceneObject*>(node);
}

std::string SceneObject::Path() const {
    std::string p;
    for (const SceneObject* o = this; o; o = o->parent_) p = "/" + o->name() + p;
    return p;
}

int SceneObject::SiblingIndex() const {
    if (parent_) {
        for (std::size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    return scene_ ? scene_->RootIndex(this) : 0;
}

void SceneObject::SetSiblingIndex(int index) {
    if (parent_) {
        auto& v = parent_->children_;
        auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
        if (it == v.end()) return;
        auto self = std::move(*it);
        v.erase(it);
        // The index counts positions with this object already taken out: in A, B, C, moving A to 1
        // gives B, A, C, and 9 is clamped to 2, the end.
        index = std::clamp(index, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + index, std::move(self));
    } else if (scene_) {
        scene_->SetRootIndex(this, index);
    }
    MarkDirty();
}

// Changes links and flags only and runs no enable or disable callbacks. An index below 0 or past
// the end appends.
void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child, int index) {
    child->parent_ = this;
    child->SetSceneRecursive(scene_);
    SceneObject* raw = child.get();
    if (index < 0 || index > static_cast<int>(children_.size())) children_.push_back(std::move(child));
    else children_.insert(children_.begin() + index, std::move(child));
    raw->RefreshActive();
    MarkDirty();
}

// Ownership passes to the caller; null means it was no direct child. Without a parent only the own
// flag counts, so a child that was off through its parent alone now reads as active.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    owned->RefreshActive();
    MarkDirty();
    return owned;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

namespace {

void CollectActive(SceneObject& o, std::vector<SceneObject*>& out, std::string_view tag, bool byTag,
                   std::string_view name) {
    if (!o.activeInHierarchy()) return;
    if (byTag ? o.CompareTag(tag) : o.name() == name) out.push_back(&o);
    for (auto& c : o.children()) CollectActive(*c, out, tag, byTag, name);
}

std::vector<SceneObject*> FindAll(std::string_view key, bool byTag, bool firstOnly) {
    std::vector<SceneObject*> out;
    if (!Engine::HasCurrent()) return out;
    for (Scene* s : Engine::Current().scenes().AllScenes()) {
        for (auto& root : s->rootObjects()) {
            CollectActive(*root, out, key, byTag, key);
            // One root can yield several matches before this return, so callers that want a single
            // object take the front.
            if (firstOnly && !out.empty()) return out;
        }
    }
    return out;
}

}  // namespace

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') == std::string_view::npos) {
        auto all = FindAll(nameOrPath, false, true);
        return all.empty() ? nullptr : all.front();
    }
    // A path: "/Root/Child" from a scene root, "Root/Child" likewise.
    std::string_view path = nameOrPath;
    // The slash found above means the path is not empty. "/Arm/Hand/Tip" splits into the root name
    // "Arm" and the rest "Hand/Tip".
    if (path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (!Engine::HasCurrent()) return nullptr;
    for (Scene* s : Engine::Current().scenes().AllScenes()) {
        for (auto& root : s->rootObjects()) {
            if (root->name() != rootName) continue;
            SceneObject* found = rest.empty() ? root.get() : root->FindChild(rest);
            // A missing or inactive match does not end the search, as another root may bear the
            // same name.
            if (found && found->activeInHierarchy()) return found;
        }
    }
    return nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
    auto all = FindAll(tag, true, true);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(std::string_view tag) { return FindAll(tag, true, false); }

void Destroy(SceneObject* object, float delay) {
    if (object) Engine::Current().QueueDestroy(object, delay);
}

void Destroy(Component* component, float delay) {
    if (!component) return;
    // The object keeps a bare pointer to its transform and expects one in slot 0, so it cannot go
    // alone.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Cannot destroy a Transform; destroy its object instead");
        return;
    }
    Engine::Current().QueueDestroy(component, delay);
}

void DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    while (object->parent()) object = object->parent();
    // Scenes hold only roots, so the climb above makes the whole tree move together. An object
    // without a scene, or one already kept, is left as it is.
    Scene* from = object->scene();
    Scene& keep = Engine::Current().scenes().persistentScene();
    if (!from || from == &keep) return;
    auto owned = from->RemoveRoot(object);
    if (owned) keep.AddRoot(std::move(owned));
}

}  // namespace platform
