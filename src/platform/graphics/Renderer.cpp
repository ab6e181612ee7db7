/*
 * Keeps the list of materials a renderer draws with and hands out either the shared ones or
 * private copies. owned_ runs parallel to materials_ and marks the slots that hold this renderer's
 * own material; OwnSlot consults it before cloning, and the setters keep it in step.
 */
#include "platform/graphics/Renderer.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Material.h"

namespace platform {

void Renderer::Describe(TypeInfo<Renderer>& t) {
    t.Field("materials", &Renderer::materials_)
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial)
        .Field("sortingOrder", &Renderer::sortingOrder);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    owned_.clear();
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

void Renderer::SetSharedMaterial(const std::shared_ptr<Material>& material) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = material;
    if (!owned_.empty()) owned_[0] = nullptr;
}

// Needs index < materials_.size(). The pointers in owned_ are compared, never dereferenced: a slot
// holding some other material is cloned, and a null slot gets a default Material.
std::shared_ptr<Material> Renderer::OwnSlot(std::size_t index) {
    if (owned_.size() < materials_.size()) owned_.resize(materials_.size(), nullptr);
    std::shared_ptr<Material>& slot = materials_[index];
    if (slot && owned_[index] == slot.get()) return slot;
    slot = slot ? slot->Clone() : std::make_shared<Material>();
    owned_[index] = slot.get();
    return slot;
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty()) materials_.resize(1);
    return OwnSlot(0);
}

void Renderer::SetMaterial(const std::shared_ptr<Material>& material) {
    SetSharedMaterial(material);
    // SetSharedMaterial drops any mark on slot 0, so the mark must be set after it. OwnSlot grows
    // owned_ later if there are more slots.
    if (owned_.empty()) owned_.resize(1, nullptr);
    owned_[0] = material.get();
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) OwnSlot(i);
    return materials_;
}

Bounds Renderer::bounds() const { return localBounds().Transformed(transform().localToWorldMatrix()); }

}  // namespace platform
