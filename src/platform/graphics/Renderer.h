#pragma once
// Base of everything drawn in the world: the materials it draws with, its world bounds and
// its order among sprites. Pixels come from the renderer module; this is the model it reads.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/graphics/Bounds.h"

namespace platform {

template <class T> class TypeInfo;
class Material;

class Renderer : public Component {
public:
    static void Describe(TypeInfo<Renderer>& t);

    // The assets drawn with, shared with everything else that uses them.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(const std::shared_ptr<Material>& material);

    // This renderer's own copy of the first material, made on first use (changing it changes
    // nothing else). With no material at all a fresh default one is made.
    std::shared_ptr<Material> material();
    // Puts `material` first as this renderer's own (it is not copied again by material()).
    void SetMaterial(const std::shared_ptr<Material>& material);
    // Own copies of every material.
    std::vector<std::shared_ptr<Material>> materials();

    // Axis-aligned world box around what is drawn.
    Bounds bounds() const;
    // The box in the object's own space.
    virtual Bounds localBounds() const { return Bounds(); }

    int sortingOrder = 0;

protected:
    std::vector<std::shared_ptr<Material>> materials_;
    // The copies this renderer made, by slot; a slot is its own while it still holds that copy.
    std::vector<const Material*> owned_;

private:
    std::shared_ptr<Material> OwnSlot(std::size_t index);
};

}  // namespace platform
