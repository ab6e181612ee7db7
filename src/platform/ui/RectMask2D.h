#pragma once
// Clips the children of its object to the object's rect shrunk by a padding (left, bottom,
// right, top), for drawing and for hits; no graphic needed.
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"

namespace platform {

template <class T> class TypeInfo;
class Camera;

class RectMask2D : public Component {
public:
    static void Describe(TypeInfo<RectMask2D>& t);

    Vector4 padding;  // x left, y bottom, z right, w top

    bool Contains(Vector2 screenPoint, const Camera* camera) const;
};

}  // namespace platform
