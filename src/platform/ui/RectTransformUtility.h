#pragma once
// Conversions between screen points and UI rectangles. `camera` is the camera a canvas is seen
// through (Canvas::eventCamera, PointerEventData::pressEventCamera): null for screen-space canvases.
#include <optional>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // Through the camera, or straight into the screen for pixel-space canvases (camera null).
    static std::optional<Ray> ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
    // Where the ray meets the rectangle's plane; false when it misses the plane.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera = nullptr);
    static std::optional<Vector2> WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
    // The screen area an element covers (bounds of its corners), through its canvas; nullopt when it
    // is under no canvas or its world-space canvas has no camera.
    static std::optional<Rect> ScreenRectOf(const RectTransform& rect);
};

}  // namespace platform
