#pragma once
// Blends sampled clips into the properties they drive: clips are bound once to the objects
// below a root, sampled with weights per layer, and the result is written to the objects.
// The shared machinery of Animator and Animation.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Ref.h"

namespace platform {

class SceneObject;

class AnimationMixer {
public:
    // Where each curve of one clip lands (-1: its object was not found).
    struct Binding {
        std::shared_ptr<AnimationClip> clip;
        Ref<SceneObject> root;
        std::vector<int> slots;
        std::vector<std::string> missing;  // paths not found
    };

    // Binds `clip` to the objects below `root`.
    Binding Bind(const std::shared_ptr<AnimationClip>& clip, SceneObject& root);
    // Forgets every slot (bindings made before are void).
    void Clear();

    // One frame: BeginLayer, Add per playing clip, EndLayer(layer weight), ...; then Apply.
    void BeginLayer();
    // Samples the binding's clip at `clipTime` (already wrapped) with `weight`.
    void Add(const Binding& binding, float clipTime, float weight);
    void EndLayer(float layerWeight);
    // Writes the blended values; properties no clip drove this frame are left alone.
    void Apply();

    std::size_t slotCount() const { return slots_.size(); }

private:
    struct Slot {
        Ref<SceneObject> target;
        AnimatedProperty property;
        int width = 1;
        float layerSum[4] = {};
        float layerWeight[4] = {};
        float value[4] = {};
        float coverage[4] = {};
        bool touched = false;
    };
    int SlotFor(SceneObject& target, AnimatedProperty property);
    static void Write(const Slot& s);

    std::vector<Slot> slots_;
    std::vector<int> touched_;  // slots with contributions this frame
};

}  // namespace platform
