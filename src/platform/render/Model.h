#pragma once
// A 3D model read from a glTF 2.0 file: its node tree with meshes and materials, ready to be
// instantiated as scene objects, and its skins and node animations kept as data for the
// animation system. Everything is already in the engine's left-handed convention.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class AnimationClip;
class Material;
class Mesh;
class SceneObject;
class Texture2D;
class Transform;

struct ModelNode {
    std::string name;
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3::one;
    int mesh = -1;  // index into meshes
    int skin = -1;  // index into skins
    std::vector<int> children;
    std::string extras;  // the node's glTF extras as JSON text; empty when it has none
};

// One drawable piece of a mesh with its material (glTF primitives).
struct ModelPrimitive {
    std::shared_ptr<Mesh> mesh;
    int material = -1;  // index into materials; -1 draws with the default material
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<Matrix4x4> inverseBindMatrices;
    int skeleton = -1;
};

// One animated property of one node over time.
struct AnimationChannel {
    enum class Path { Translation, Rotation, Scale, Weights };
    enum class Interpolation { Linear, Step, CubicSpline };
    int node = -1;
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // seconds, increasing
    // Per key: 3 floats (translation, scale), 4 (rotation x, y, z, w) or the weight count;
    // cubic splines keep in-tangent, value, out-tangent per key.
    std::vector<float> values;
    int components = 3;
};

struct ModelAnimation {
    std::string name;
    float duration = 0;  // seconds: the last key of any channel
    bool loop = false;   // the animation's extras say {"loop": true}
    std::vector<AnimationChannel> channels;
};

class Model final : public Asset {
public:
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // nodes of the default scene
    std::vector<ModelMesh> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::vector<ModelSkin> skins;
    std::vector<ModelAnimation> animations;
    // The animations as clips for Animator and Animation; curve paths start at the object the
    // model is built under ("Root/Hips/Tail1").
    std::vector<std::shared_ptr<AnimationClip>> clips;

    // Builds the node tree as live objects under `parent` (or at the root of the active scene):
    // one object named after the model holding an object per root node, each node with a
    // MeshFilter and MeshRenderer for its mesh (a SkinnedMeshRenderer when the node has a skin;
    // further primitives as children). The model's object offers the clips (a ModelInstance). `nodeObjects`,
    // when given, receives the object of each node by index (animation targets).
    SceneObject* Instantiate(Transform* parent = nullptr, std::vector<SceneObject*>* nodeObjects = nullptr) const;
    // The same under an existing object (which becomes the model's root).
    void BuildInto(SceneObject& root, std::vector<SceneObject*>* nodeObjects = nullptr) const;

    const ModelAnimation* FindAnimation(const std::string& name) const;
    const AnimationClip* FindClip(const std::string& name) const;
    // Object path of a node below the model's object; empty for a node outside the tree.
    std::string NodePath(int node) const;
    // Builds `clips` from `animations` (the importer calls it).
    void MakeClips();
    int triangleCount() const;
};

}  // namespace platform
