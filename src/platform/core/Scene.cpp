/*
 * Holds the ordered list of a scene's root objects and owns them through unique_ptr. Adding a root
 * clears its parent and refreshes its scene and active state, while removing one hands ownership
 * back to the caller.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace platform {

Scene::Scene(std::string name, int buildIndex, std::string path)
    : name_(std::move(name)), buildIndex_(buildIndex), path_(std::move(path)) {}

Scene::~Scene() = default;

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> object, int index) {
    SceneObject* raw = object.get();
    raw->parent_ = nullptr;
    raw->SetSceneRecursive(this);
    raw->RefreshActive();
    if (index < 0 || index > static_cast<int>(roots_.size())) roots_.push_back(std::move(object));
    else roots_.insert(roots_.begin() + index, std::move(object));
    return raw;
}

// Returns null for an object that is not a root here; discarding a non-null result destroys the
// object.
std::unique_ptr<SceneObject> Scene::RemoveRoot(SceneObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [object](auto& p) { return p.get() == object; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

int Scene::RootIndex(const SceneObject* object) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == object) return static_cast<int>(i);
    return -1;
}

// The index counts positions after the removal: with roots A, B, C, moving A to 2 gives B, C, A.
void Scene::SetRootIndex(SceneObject* object, int index) {
    auto owned = RemoveRoot(object);
    if (!owned) return;
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, std::move(owned));
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

}  // namespace platform
