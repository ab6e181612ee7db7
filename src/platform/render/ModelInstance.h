#pragma once
// Puts a model into a scene from a scene or template file: when it wakes, the model's node tree
// is built under this object (once). Offers the model's clips to Animator and Animation.
#include <memory>
#include <vector>

#include "platform/animation/AnimationClipSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T> class TypeInfo;
class Model;

class ModelInstance : public Component, public AnimationClipSource {
public:
    static void Describe(TypeInfo<ModelInstance>& t);

    std::shared_ptr<Model> model;  // "res:Models/trex"

    void Awake() override;
    // Builds the tree now if it was not built yet (for a model set after Awake).
    void Build();
    bool built() const { return built_; }
    // The object of each node by index (null once one is destroyed).
    SceneObject* NodeObject(int node) const;

    const std::vector<std::shared_ptr<AnimationClip>>& clips() const override;
    void PrepareClipTargets() override { Build(); }
    // Clips of a tree built by Model::Instantiate (no model asset at hand there).
    void AdoptClips(std::vector<std::shared_ptr<AnimationClip>> clips) { adopted_ = std::move(clips); }

private:
    bool built_ = false;
    std::vector<Ref<SceneObject>> nodes_;
    std::vector<std::shared_ptr<AnimationClip>> adopted_;
};

}  // namespace platform
