#include "platform/render/ModelInstance.h"

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Model.h"

namespace platform {

void ModelInstance::Describe(TypeInfo<ModelInstance>& t) { t.Field("model", &ModelInstance::model); }

void ModelInstance::Awake() { Build(); }

void ModelInstance::Build() {
    if (built_ || !model) return;
    built_ = true;
    // A copy of an object that already holds the tree (Instantiate of a live object) keeps it.
    if (!model->roots.empty()) {
        const std::string& first = model->nodes[static_cast<std::size_t>(model->roots.front())].name;
        for (const auto& child : gameObject().children())
            if (child->name() == first) return;
    }
    std::vector<SceneObject*> objects;
    model->BuildInto(gameObject(), &objects);
    nodes_.clear();
    // The model's objects are drawn by the cameras that draw the object holding it.
    for (SceneObject* o : objects) {
        o->layer = gameObject().layer;
        nodes_.emplace_back(o);
    }
}

const std::vector<std::shared_ptr<AnimationClip>>& ModelInstance::clips() const {
    return model ? model->clips : adopted_;
}

SceneObject* ModelInstance::NodeObject(int node) const {
    if (node < 0 || static_cast<std::size_t>(node) >= nodes_.size()) return nullptr;
    return nodes_[static_cast<std::size_t>(node)].get();
}

}  // namespace platform
