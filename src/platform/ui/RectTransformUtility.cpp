/*
 * Converts between screen points and UI rectangles in both directions. Going in, a screen point
 * becomes a ray, the ray is cut with the rectangle's plane, and the hit is taken into local space
 * for the containment test. Going out, an element's corners are projected to the screen and their
 * bounds taken. A null camera means world units are already pixels, and failure is reported by
 * false or nullopt.
 */
#include "platform/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/graphics/Camera.h"

namespace platform {

std::optional<Ray> RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 p) {
    if (!camera) return Ray(Vector3(p.x, p.y, -100.f), Vector3::forward);
    return camera->ScreenPointToRay(Vector3(p.x, p.y, 0));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 p, const Camera* camera,
                                                              Vector3& worldPoint) {
    const auto ray = ScreenPointToRay(camera, p);
    if (!ray) return false;
    // Rotation and position are read through Transform below, so the anchored layout has to be
    // brought up to date first.
    rect.SyncChain();
    const Vector3 normal = rect.rotation() * Vector3::back;
    const float denom = Vector3::Dot(ray->direction, normal);
    if (std::abs(denom) < 1e-6f) return false;
    // With no camera and an unrotated element at z 0, denom is -1 and the dot product -100, so t
    // is 100, just the distance from the ray's start at z -100.
    const float t = Vector3::Dot(rect.position() - ray->origin, normal) / denom;
    // Pixel space has no eye: an element behind the ray's start is still on the screen.
    if (camera && t < 0) return false;
    worldPoint = ray->GetPoint(t);
    return std::isfinite(worldPoint.x) && std::isfinite(worldPoint.y);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 p, const Camera* camera,
                                                              Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, p, camera, world)) return false;
    localPoint = Vector2(rect.InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 p, const Camera* camera) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, p, camera, local) && rect.rect().Contains(local);
}

std::optional<Vector2> RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& world) {
    if (!camera) return Vector2(world);
    const Vector3 s = camera->WorldToScreenPoint(world);
    if (s.z < 0) return std::nullopt;  // behind the camera
    return Vector2(s);
}

std::optional<Rect> RectTransformUtility::ScreenRectOf(const RectTransform& rect) {
    Canvas* canvas = rect.canvas();
    if (!canvas) return std::nullopt;
    const Camera* camera = canvas->eventCamera();
    // Without a camera, world coordinates would be taken for pixels, which is wrong for a
    // world-space canvas.
    if (canvas->rootCanvas()->renderMode == RenderMode::WorldSpace && !camera) return std::nullopt;
    Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(-Mathf::Infinity, -Mathf::Infinity);
    for (const Vector3& c : rect.GetWorldCorners()) {
        const auto s = WorldToScreenPoint(camera, c);
        // One corner behind the camera voids the whole result, as bounds of the remaining corners
        // would be misleading.
        if (!s) return std::nullopt;
        lo = Vector2::Min(lo, *s);
        hi = Vector2::Max(hi, *s);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace platform
