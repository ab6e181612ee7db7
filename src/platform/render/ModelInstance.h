#pragma once
// Puts a model into a scene from a scene or template file: when it wakes, the model's node tree
// is built under this object (once).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T> class TypeInfo;
class Model;

class ModelInstance : public Component {
public:
    static void Describe(TypeInfo<ModelInstance>& t);

    std::shared_ptr<Model> model;  // "res:Models/trex"

    void Awake() override;
    // Builds the tree now if it was not built yet (for a model set after Awake).
    void Build();
    bool built() const { return built_; }
    // The object of each node by index (null once one is destroyed).
    SceneObject* NodeObject(int node) const;

private:
    bool built_ = false;
    std::vector<Ref<SceneObject>> nodes_;
};

}  // namespace platform
