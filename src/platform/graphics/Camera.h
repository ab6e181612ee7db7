#pragma once
// A camera: how the world is seen (perspective or orthographic), where on the screen or in
// which render texture it draws, and conversions between world, viewport and screen points.
//
// Conventions: the camera looks along its own +Z (left-handed, see Matrix4x4.h). Viewport
// points run from (0, 0) at the bottom left to (1, 1) at the top right of the camera's
// rect; screen points are pixels with the origin at the bottom left. In both, z is the
// distance in world units in front of the camera (along its forward axis).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"

namespace platform {

template <class T> class TypeInfo;
class RenderTexture;
struct Ray;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    static void Describe(TypeInfo<Camera>& t);
    ~Camera() override;

    // The first enabled camera (in allCameras order) whose object is tagged "MainCamera".
    static Camera* main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    bool orthographic = false;
    float fieldOfView = 60.f;      // vertical, degrees
    float orthographicSize = 5.f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;             // cameras with lower depth draw first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(49 / 255.f, 77 / 255.f, 121 / 255.f, 5 / 255.f);
    int cullingMask = -1;          // layers drawn (bit per layer)
    Rect rect = Rect(0, 0, 1, 1);  // normalised viewport on the screen or target
    std::shared_ptr<RenderTexture> targetTexture;

    // Width over height: the one set with SetAspect, else that of the pixel rect.
    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0; }
    // Pixel area drawn: rect (clamped to 0..1) of the target texture, or of the screen.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // World to view space (view space is the camera's own frame, looking along +Z; scale ignored).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    // View space to OpenGL clip space.
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // Rays start on the near plane and point away from the camera.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float aspect_ = 0;  // 0: follow the pixel rect
};

}  // namespace platform
