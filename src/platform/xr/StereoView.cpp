/*
 * Switches a camera between its normal view and two side-by-side eye cameras, following the XR
 * device state. LateUpdate compares what is wanted with isStereo() each frame: Begin builds the
 * eyes as child objects, Follow then copies the camera's settings to them, and End destroys them
 * and gives the camera back its culling mask and background. Begin saves that state before
 * changing it, so End must run only after a Begin.
 */
#include "platform/xr/StereoView.h"

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/xr/XRSettings.h"

namespace platform {

void StereoView::Describe(TypeInfo<StereoView>& t) { t.Field("eyeSeparation", &StereoView::eyeSeparation); }

void StereoView::LateUpdate() {
    Camera* cam = GetComponent<Camera>();
    const bool want = cam && XRSettings::isDeviceActive();
    if (want && !isStereo()) Begin(*cam);
    if (!want && isStereo()) End();
    // Without a camera `want` is false and End has already run, so the dereference is reached only
    // with a camera.
    if (isStereo()) Follow(*cam);
}

void StereoView::OnDisable() {
    if (isStereo()) End();
}

Camera* StereoView::MakeEye(Camera& cam, const char* name, float x) {
    SceneObject* eye = SceneObject::Create(name);
    eye->transform().SetParent(&transform(), false);
    eye->transform().SetLocalPosition(Vector3(x, 0, 0));
    eye->layer = gameObject().layer;
    Camera* c = eye->AddComponent<Camera>();
    c->depth = cam.depth + 0.5f;
    if (auto* bg = GetComponent<CameraBackground>()) {
        auto* eyeBg = eye->AddComponent<CameraBackground>();
        eyeBg->fit = bg->fit;
    }
    return c;
}

void StereoView::Begin(Camera& cam) {
    savedCullingMask_ = cam.cullingMask;
    // With the default separation of 0.064 the eyes sit at x = -0.032 and x = 0.032.
    const float half = eyeSeparation * 0.5f;
    left_ = MakeEye(cam, "LeftEye", -half);
    right_ = MakeEye(cam, "RightEye", half);
    left_->rect = Rect(0, 0, 0.5f, 1);
    right_->rect = Rect(0.5f, 0, 0.5f, 1);
    if (auto* bg = GetComponent<CameraBackground>()) {
        savedBackgroundEnabled_ = bg->enabled();
        bg->SetEnabled(false);
    }
    Follow(cam);
    cam.cullingMask = 0;
}

void StereoView::Follow(Camera& cam) {
    const float half = eyeSeparation * 0.5f;
    auto* bg = GetComponent<CameraBackground>();
    int i = 0;
    for (Camera* eye : {left_.get(), right_.get()}) {
        if (!eye) continue;
        eye->orthographic = cam.orthographic;
        eye->fieldOfView = cam.fieldOfView;
        eye->orthographicSize = cam.orthographicSize;
        eye->nearClipPlane = cam.nearClipPlane;
        eye->farClipPlane = cam.farClipPlane;
        eye->clearFlags = cam.clearFlags;
        eye->backgroundColor = cam.backgroundColor;
        // The camera's own mask is 0 while the eyes are on, so they take the saved one.
        eye->cullingMask = savedCullingMask_;
        // Set again each frame, so a changed eyeSeparation shows at once.
        eye->transform().SetLocalPosition(Vector3(i == 0 ? -half : half, 0, 0));
        if (auto* eyeBg = eye->GetComponent<CameraBackground>(); eyeBg && bg) {
            // The camera's own picture (the latest camera frame), shared, not copied.
            eyeBg->texture = bg->texture;
            eyeBg->color = bg->color;
            eyeBg->fit = bg->fit;
            eyeBg->mirror = bg->mirror;
        }
        ++i;
    }
}

void StereoView::End() {
    for (Camera* eye : {left_.get(), right_.get()})
        if (eye) Destroy(&eye->gameObject());
    left_ = nullptr;
    right_ = nullptr;
    if (Camera* cam = GetComponent<Camera>()) cam->cullingMask = savedCullingMask_;
    if (auto* bg = GetComponent<CameraBackground>()) bg->SetEnabled(savedBackgroundEnabled_);
}

}  // namespace platform
