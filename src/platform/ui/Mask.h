#pragma once
// Clips the children of its object to the object's rect, for drawing and for hits.
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace platform {

template <class T> class TypeInfo;
class Camera;

class Mask : public Component {
public:
    static void Describe(TypeInfo<Mask>& t);

    // Off: the object's own graphic is used only as the mask shape, not drawn.
    bool showMaskGraphic = true;

    // True when the screen point lies inside the mask's rect.
    bool Contains(Vector2 screenPoint, const Camera* camera) const;
};

}  // namespace platform
