#pragma once
// Base of everything a canvas draws (labels, images): a colour, whether pointers hit it, and the
// material it is drawn with. Needs a RectTransform.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/graphics/Material.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

namespace platform {

template <class T> class TypeInfo;
class Camera;
class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    static void Describe(TypeInfo<Graphic>& t);

    Color color = Color::white;
    // Off: pointers pass through it.
    bool raycastTarget = true;
    // Null draws with the default UI material.
    std::shared_ptr<Material> material;
    // Multiplied into the colour by selectable and toggle transitions.
    Color tint = Color::white;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above it; null when it is on none (and so neither drawn nor hit).
    Canvas* canvas() const;
    // color × tint, with the alpha of the canvas groups above.
    Color drawnColor() const;
    // Transitions take effect at once; easing them is a drawing matter.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    // Beyond the rect test: whether a hit at this point counts (images test their alpha).
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const { return true; }

    // Changes whenever something a renderer draws changed.
    std::uint64_t version() const { return version_; }
    void SetAllDirty() { ++version_; }

    void Awake() override;

protected:
    Graphic() = default;

private:
    std::uint64_t version_ = 1;
};

}  // namespace platform
