#include "platform/render/Model.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Texture.h"

namespace platform {
namespace {

// Node trees deeper than this are cut (a malformed file could nest without end).
constexpr int kMaxDepth = 256;

void AddPrimitive(const Model& model, const ModelPrimitive& prim, SceneObject& object) {
    auto* filter = object.AddComponent<MeshFilter>();
    filter->mesh = prim.mesh;
    auto* renderer = object.AddComponent<MeshRenderer>();
    if (prim.material >= 0 && static_cast<std::size_t>(prim.material) < model.materials.size())
        renderer->SetSharedMaterial(model.materials[static_cast<std::size_t>(prim.material)]);
}

void BuildNode(const Model& model, int index, Transform& parent, std::vector<bool>& built, std::vector<SceneObject*>& objects,
               int depth) {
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
            if (k == 0) {
                AddPrimitive(model, mesh.primitives[k], *o);
                continue;
            }
            SceneObject* part = SceneObject::Create(node.name + " " + std::to_string(k));
            part->transform().SetParent(&o->transform(), false);
            AddPrimitive(model, mesh.primitives[k], *part);
        }
    }
    for (int child : node.children) BuildNode(model, child, o->transform(), built, objects, depth + 1);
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
    for (int r : roots) BuildNode(*this, r, root.transform(), built, objects, 0);
    if (nodeObjects) *nodeObjects = std::move(objects);
}

const ModelAnimation* Model::FindAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

int Model::triangleCount() const {
    int n = 0;
    for (const auto& m : meshes)
        for (const auto& p : m.primitives)
            if (p.mesh) n += static_cast<int>(p.mesh->triangles().size() / 3);
    return n;
}

}  // namespace platform
