/*
 * Keeps a list of the enabled cameras and converts points between world, viewport and screen
 * space. Matrices and the pixel rectangle are worked out anew on each call from the current
 * fields, transform and target size, so there is no cached state to refresh. Screen conversions go
 * through viewport space, where x and y run from 0 to 1 across the camera's rectangle. The z of
 * viewport and screen points is the depth in view space, not a depth buffer value.
 */
#include "platform/graphics/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
namespace {

// Pointers in the order of enabling, without ownership. A camera has to leave the list before its
// memory goes, which OnDisable and the destructor see to.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// A view-space point from normalised device coordinates.
Vector3 Unproject(const Matrix4x4& inverseProjection, float x, float y, float z) {
    const Vector4 r = inverseProjection * Vector4(x, y, z, 1.f);
    // Keeps the division finite when w is practically zero.
    const float w = std::fabs(r.w) < 1e-30f ? 1e-30f : r.w;
    return Vector3(r.x / w, r.y / w, r.z / w);
}

}  // namespace

void Camera::Describe(TypeInfo<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("rect", &Camera::rect)
        .Field("targetTexture", &Camera::targetTexture);
}

Camera::~Camera() { std::erase(Enabled(), this); }

void Camera::OnEnable() {
    // The search keeps a repeated OnEnable from listing the camera twice.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}

void Camera::OnDisable() { std::erase(Enabled(), this); }

// With several matches the one enabled earliest wins; disabling and enabling a camera moves it to
// the end. Callers must expect null.
Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled() && !c->IsDestroying() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

// This is the live list, so enabling, disabling or destroying a camera while looping over it
// invalidates the iterators.
const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

Rect Camera::pixelRect() const {
    const float w = targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
    const float h = targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
    // Edges are clamped, not the size: edges at 0.5 and 1.5 on a target 800 wide become 400 and
    // 800, a width of 400.
    const float x0 = std::clamp(rect.xMin(), 0.f, 1.f), x1 = std::clamp(rect.xMax(), 0.f, 1.f);
    const float y0 = std::clamp(rect.yMin(), 0.f, 1.f), y1 = std::clamp(rect.yMax(), 0.f, 1.f);
    return Rect::MinMaxRect(x0 * w, y0 * h, x1 * w, y1 * h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    // A positive `aspect_` overrides the shape of the pixel rectangle. An empty rectangle gives 1
    // rather than a division by zero.
    if (aspect_ > 0) return aspect_;
    const Rect r = pixelRect();
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    // Scale is fixed at one so that a scaled object does not stretch the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one);
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
    // Degenerate settings would give a singular matrix; keep the planes apart.
    const float n = std::max(nearClipPlane, 1e-5f);
    const float f = std::max(farClipPlane, n + 1e-4f);
    const float a = aspect();
    if (orthographic) {
        // The size is half the view's height: 5 with an aspect of 2 spans -10 to 10 across and -5
        // to 5 up. A negative size acts as its absolute value, so the picture is not flipped.
        const float s = std::max(std::fabs(orthographicSize), 1e-6f);
        return Matrix4x4::Ortho(-s * a, s * a, -s, s, n, f);
    }
    return Matrix4x4::Perspective(std::clamp(fieldOfView, 1e-3f, 179.f), a, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(v, 1.f);
    float w = clip.w;
    if (std::fabs(w) < 1e-20f) w = w < 0 ? -1e-20f : 1e-20f;  // on the camera plane
    // x and y go from -1..1 to 0..1, while z comes from the view-space point because
    // ViewportToWorldPoint needs that depth to reverse the conversion.
    return Vector3((clip.x / w + 1.f) * 0.5f, (clip.y / w + 1.f) * 0.5f, v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // The line of sight through the point, from the near to the far plane, cut at depth z.
    const Matrix4x4 inverse = projectionMatrix().inverse();
    const float x = viewport.x * 2.f - 1.f, y = viewport.y * 2.f - 1.f;
    const Vector3 nearPoint = Unproject(inverse, x, y, -1.f);
    const Vector3 farPoint = Unproject(inverse, x, y, 1.f);
    const float span = farPoint.z - nearPoint.z;
    // With the near point at depth 1 and the far one at 11, a wanted depth of 6 gives t = 0.5. t
    // is not clamped, so depths outside the planes continue along the same line.
    const float t = std::fabs(span) < 1e-12f ? 0.f : (viewport.z - nearPoint.z) / span;
    const Vector3 view = nearPoint + (farPoint - nearPoint) * t;
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Rect r = pixelRect();
    // An empty rectangle divides by 1 instead of 0. With its left edge at 400 and a width of 400,
    // screen x 600 becomes 0.5.
    const float w = r.width > 0 ? r.width : 1.f, h = r.height > 0 ? r.height : 1.f;
    return Vector3((screen.x - r.x) / w, (screen.y - r.y) / h, screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Rect r = pixelRect();
    return Vector3(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // Two depths one unit apart on the same line of sight give the direction, so perspective and
    // orthographic cameras need no separate cases.
    const Vector3 from = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane));
    const Vector3 to = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane + 1.f));
    return Ray(from, to - from);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace platform
