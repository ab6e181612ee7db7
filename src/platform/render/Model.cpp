/*
 * Turns a model's plain data into live scene objects, and its node animations into clips.
 * Instantiate makes a root object and hands over to BuildInto, which walks the node tree with
 * BuildNode and AddPrimitive and then, in a second pass, gives skinned renderers their bones,
 * because a joint may be built after the mesh that uses it. MakeClips names its curve targets
 * through NodePath, so nodes, roots and animations must be filled in before it runs. Nodes,
 * meshes, materials and skins refer to one another by index into the model's vectors.
 */
#include "platform/render/Model.h"

#include <algorithm>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Texture.h"
#include "platform/render/ModelInstance.h"

namespace platform {
namespace {

// Node trees deeper than this are cut (a malformed file could nest without end).
constexpr int kMaxDepth = 256;

// A skinned renderer waits for every node object before it gets its bones.
struct PendingSkin {
    SkinnedMeshRenderer* renderer;
    int skin;
};

void AddPrimitive(const Model& model, const ModelPrimitive& prim, SceneObject& object, int skin,
                  std::vector<PendingSkin>& pending) {
    Renderer* renderer = nullptr;
    // A skin index alone is not enough: a mesh without bone weights under a skinned node is drawn
    // as a plain mesh.
    if (skin >= 0 && prim.mesh && !prim.mesh->boneWeights().empty()) {
        auto* skinned = object.AddComponent<SkinnedMeshRenderer>();
        skinned->sharedMesh = prim.mesh;
        pending.push_back({skinned, skin});
        renderer = skinned;
    } else {
        auto* filter = object.AddComponent<MeshFilter>();
        filter->mesh = prim.mesh;
        renderer = object.AddComponent<MeshRenderer>();
    }
    if (prim.material >= 0 && static_cast<std::size_t>(prim.material) < model.materials.size())
        renderer->SetSharedMaterial(model.materials[static_cast<std::size_t>(prim.material)]);
}

void BuildNode(const Model& model, int index, Transform& parent, std::vector<bool>& built, std::vector<SceneObject*>& objects,
               std::vector<PendingSkin>& pending, int depth) {
    // The built flag is set before the children are visited, so a node that lists an ancestor as
    // its child ends the recursion, and a node with two parents is built once, under the first one
    // reached. Roots have depth 0, so depth 256 is still built and depth 257 is cut.
    if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size() || built[static_cast<std::size_t>(index)] ||
        depth > kMaxDepth)
        return;
    built[static_cast<std::size_t>(index)] = true;
    const ModelNode& node = model.nodes[static_cast<std::size_t>(index)];
    SceneObject* o = SceneObject::Create(node.name);
    o->transform().SetParent(&parent, false);
    o->transform().SetLocalPosition(node.position);
    o->transform().SetLocalRotation(node.rotation);
    o->transform().SetLocalScale(node.scale);
    objects[static_cast<std::size_t>(index)] = o;
    if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size()) {
        const ModelMesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
        for (std::size_t k = 0; k < mesh.primitives.size(); ++k) {
            // The first primitive sits on the node's own object; the others get child objects,
            // such as "Body 1" and "Body 2" under "Body". These extra objects are not entered in
            // `objects`.
            if (k == 0) {
                AddPrimitive(model, mesh.primitives[k], *o, node.skin, pending);
                continue;
            }
            SceneObject* part = SceneObject::Create(node.name + " " + std::to_string(k));
            part->transform().SetParent(&o->transform(), false);
            AddPrimitive(model, mesh.primitives[k], *part, node.skin, pending);
        }
    }
    for (int child : node.children) BuildNode(model, child, o->transform(), built, objects, pending, depth + 1);
}

}  // namespace

SceneObject* Model::Instantiate(Transform* parent, std::vector<SceneObject*>* nodeObjects) const {
    SceneObject* root = SceneObject::Create(name().empty() ? "Model" : name());
    if (parent) root->transform().SetParent(parent, false);
    BuildInto(*root, nodeObjects);
    return root;
}

void Model::BuildInto(SceneObject& root, std::vector<SceneObject*>* nodeObjects) const {
    std::vector<bool> built(nodes.size(), false);
    std::vector<SceneObject*> objects(nodes.size(), nullptr);
    std::vector<PendingSkin> pending;
    for (int r : roots) BuildNode(*this, r, root.transform(), built, objects, pending, 0);
    for (const PendingSkin& p : pending) {
        const ModelSkin& skin = skins[static_cast<std::size_t>(p.skin)];
        for (int joint : skin.joints) {
            // A joint of -1, or one whose node was not built, still takes up a slot as a null
            // bone, since vertices name bones by position. With joints {4, -1, 7}, bone index 2
            // must go on meaning node 7.
            SceneObject* o = joint >= 0 && static_cast<std::size_t>(joint) < objects.size() ? objects[static_cast<std::size_t>(joint)] : nullptr;
            p.renderer->bones.emplace_back(o ? &o->transform() : nullptr);
        }
        if (skin.skeleton >= 0 && objects[static_cast<std::size_t>(skin.skeleton)])
            p.renderer->rootBone = &objects[static_cast<std::size_t>(skin.skeleton)]->transform();
    }
    if (!clips.empty() && !root.GetComponent<ModelInstance>()) root.AddComponent<ModelInstance>()->AdoptClips(clips);
    // Moved out last, because the bone pass above still reads it. Nodes that were not built stay
    // null in the result.
    if (nodeObjects) *nodeObjects = std::move(objects);
}

std::string Model::NodePath(int node) const {
    std::vector<int> parent(nodes.size(), -1);
    // Inverts the child lists on each call; a node listed by several parents keeps the one with
    // the lowest index.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int c : nodes[i].children)
            if (parent[static_cast<std::size_t>(c)] < 0) parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
    std::string path;
    int at = node;
    // Climbs from the node to its top, putting each name in front: "Tail1", "Hips/Tail1",
    // "Root/Hips/Tail1". The guard stops the climb when parents form a loop, and the path is then
    // empty, as it is for a top node that is not among the roots.
    for (std::size_t guard = 0; at >= 0 && static_cast<std::size_t>(at) < nodes.size() && guard <= nodes.size(); ++guard) {
        const std::string& n = nodes[static_cast<std::size_t>(at)].name;
        path = path.empty() ? n : n + "/" + path;
        if (parent[static_cast<std::size_t>(at)] < 0) {
            return std::find(roots.begin(), roots.end(), at) != roots.end() ? path : std::string();
        }
        at = parent[static_cast<std::size_t>(at)];
    }
    return {};
}

void Model::MakeClips() {
    clips.clear();
    std::vector<std::string> paths(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) paths[i] = NodePath(static_cast<int>(i));
    for (const ModelAnimation& a : animations) {
        auto clip = std::make_shared<AnimationClip>();
        clip->SetName(a.name);
        clip->length = a.duration;
        clip->wrapMode = a.loop ? WrapMode::Loop : WrapMode::Once;
        for (const AnimationChannel& ch : a.channels) {
            if (ch.path == AnimationChannel::Path::Weights || ch.node < 0 || static_cast<std::size_t>(ch.node) >= nodes.size())
                continue;
            const std::string& path = paths[static_cast<std::size_t>(ch.node)];
            // An empty path means that the node is not below a root, so there is no object for a
            // curve to move.
            if (path.empty()) continue;
            AnimationCurve c;
            c.path = path;
            c.property = ch.path == AnimationChannel::Path::Translation ? AnimatedProperty::LocalPosition
                         : ch.path == AnimationChannel::Path::Rotation  ? AnimatedProperty::LocalRotation
                                                                        : AnimatedProperty::LocalScale;
            c.width = AnimationCurve::WidthOf(c.property);
            if (ch.components != c.width) continue;
            c.interpolation = ch.interpolation == AnimationChannel::Interpolation::Step          ? CurveInterpolation::Step
                              : ch.interpolation == AnimationChannel::Interpolation::CubicSpline ? CurveInterpolation::Cubic
                                                                                                 : CurveInterpolation::Linear;
            c.times = ch.times;
            c.values = ch.values;
            clip->curves.push_back(std::move(c));
        }
        // Added even when no channel was usable, so clips[i] belongs to animations[i].
        clips.push_back(std::move(clip));
    }
}

// The first clip of that name wins, and null means none. The model keeps ownership; MakeClips
// drops its hold on the old clips.
const AnimationClip* Model::FindClip(const std::string& name) const {
    for (const auto& c : clips)
        if (c->name() == name) return c.get();
    return nullptr;
}

const ModelAnimation* Model::FindAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Counts each primitive once, however many nodes draw its mesh.
int Model::triangleCount() const {
    int n = 0;
    for (const auto& m : meshes)
        for (const auto& p : m.primitives)
            if (p.mesh) n += static_cast<int>(p.mesh->triangles().size() / 3);
    return n;
}

}  // namespace platform
