#pragma once
// Something on a scene object that offers named clips for the objects below it (a model's
// animations). Animator and Animation look for clips by name on their object and below.
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace platform {

class SceneObject;

class AnimationClipSource {
public:
    virtual ~AnimationClipSource() = default;
    // The clips; their curve paths start at the object holding the source.
    virtual const std::vector<std::shared_ptr<AnimationClip>>& clips() const = 0;
    // Makes the objects the clips animate, if they are not there yet (a model below an object
    // that was never active has not built its tree). Called before clips are bound.
    virtual void PrepareClipTargets() {}
};

struct FoundClip {
    std::shared_ptr<AnimationClip> clip;
    SceneObject* root = nullptr;  // what the clip's paths start from
};

// The clip `name` from a source on `object` or below: the exact name first, then a clip named
// "<prefix>_<name>" ("tyrannosaurus_roar" for "roar"), then "<name>" for a prefixed request.
FoundClip FindClipBelow(SceneObject& object, const std::string& name);
// From every source on `object` or below, its best match for `name` (as above): one Animator
// drives each model below it (a skin and a skeleton on the same joints).
std::vector<FoundClip> FindClipsBelow(SceneObject& object, const std::string& name);
// Every clip offered on `object` or below.
std::vector<FoundClip> ClipsBelow(SceneObject& object);

}  // namespace platform
