/*
 * Splits the camera's picture between two eye images. ActivateStereoscopicView sizes the images
 * and textures from CanvasSize, redirects the camera into _renderTexture and, when EyeSeparation
 * is above 0, calls MakeRightEye for a second camera and texture; DeactivateStereoscopicView takes
 * the camera off its texture and hides the images. The texture sizes must be set before the camera
 * and MakeRightEye use them. Textures and the second camera are kept between activations.
 */
#include "vr/StereoscopicView.h"

#include <charconv>
#include <cmath>

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"

namespace {

// Shortest form, as the log line has always shown it: 1280 rather than 1280.000000.
std::string ShortNumber(float v) {
    char buf[32];
    // to_chars writes no terminator, so the string ends at r.ptr; 32 characters hold any float in
    // its shortest form.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Keeps a texture side at 1 or more: 640.5 becomes 641 and 0.3 becomes 1.
int PixelsOf(float v) { return std::max(1, static_cast<int>(std::lround(v))); }

}  // namespace

void StereoscopicView::Describe(platform::TypeInfo<StereoscopicView>& t) {
    t.Field("_isActivateOnStart", &StereoscopicView::_isActivateOnStart)
        .Field("_canvas", &StereoscopicView::_canvas)
        .Field("_camera", &StereoscopicView::_camera)
        .Field("_stereoscopicView", &StereoscopicView::_stereoscopicView)
        .Field("_renderTexture", &StereoscopicView::_renderTexture)
        .Field("_leftEye", &StereoscopicView::_leftEye)
        .Field("_rightEye", &StereoscopicView::_rightEye)
        .Method("ActivateStereoscopicView", &StereoscopicView::ActivateStereoscopicView)
        .Method("DeactivateStereoscopicView", &StereoscopicView::DeactivateStereoscopicView)
        .Method("SetRenderTexturesWidth", &StereoscopicView::SetRenderTexturesWidth)
        .Method("SetRenderTexturesHeight", &StereoscopicView::SetRenderTexturesHeight);
}

float StereoscopicView::EyeSeparation() {
    const float s = platform::Settings::GetFloat("vr.eyeSeparation", 0.f);
    // A negative, infinite or NaN setting counts as 0, which means one shared picture; 25 is cut
    // to 10.
    return std::isfinite(s) && s > 0 ? std::min(s, 10.f) : 0.f;
}

void StereoscopicView::Awake() {
    if (!_camera) _camera = platform::Camera::main();
    if (_isActivateOnStart) ActivateStereoscopicView();
    else DeactivateStereoscopicView();
}

void StereoscopicView::OnDestroy() {
    // The camera can outlive this component, so it is released, but only if it still draws into
    // this component's texture.
    if (_camera && _camera->targetTexture == _renderTexture) _camera->targetTexture.reset();
}

platform::Vector2 StereoscopicView::CanvasSize() const {
    if (_canvas) {
        const platform::Rect r = _canvas->rect();
        // A canvas with no area falls through to the screen size, so the eyes are not sized from
        // zero.
        if (r.width > 0 && r.height > 0) return {r.width, r.height};
    }
    return {static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height())};
}

void StereoscopicView::SetRenderTexturesWidth() {
    const int w = PixelsOf(CanvasSize().x / 2);
    // A 1280 x 720 canvas gives 640 x 720 for one eye; whichever of the two setters runs first
    // creates the texture with both sides.
    if (!_renderTexture) _renderTexture = std::make_shared<platform::RenderTexture>(w, PixelsOf(CanvasSize().y));
    if (_renderTexture->width() != w) _renderTexture->Resize(w, _renderTexture->height());
    if (rightTexture_ && rightTexture_->width() != w) rightTexture_->Resize(w, rightTexture_->height());
}

void StereoscopicView::SetRenderTexturesHeight() {
    const int h = PixelsOf(CanvasSize().y);
    if (!_renderTexture) _renderTexture = std::make_shared<platform::RenderTexture>(PixelsOf(CanvasSize().x / 2), h);
    if (_renderTexture->height() != h) _renderTexture->Resize(_renderTexture->width(), h);
    if (rightTexture_ && rightTexture_->height() != h) rightTexture_->Resize(rightTexture_->width(), h);
}

void StereoscopicView::ActivateStereoscopicView() {
    const platform::Vector2 size = CanvasSize();
    platform::Log::Info("Canvas Width: " + ShortNumber(size.x));
    for (platform::RawImage* eye : {_leftEye.get(), _rightEye.get()}) {
        if (!eye) continue;
        eye->rectTransform()->SetSizeDelta({size.x / 2, size.y});
    }
    if (_stereoscopicView) _stereoscopicView->SetActive(true);
    SetRenderTexturesWidth();
    SetRenderTexturesHeight();
    if (_camera) _camera->targetTexture = _renderTexture;
    const float separation = EyeSeparation();
    if (separation > 0) MakeRightEye(separation);
    if (_leftEye) {
        _leftEye->texture = _renderTexture;
        _leftEye->SetEnabled(true);
    }
    if (_rightEye) {
        // Without a texture of its own the right eye shows the same picture as the left.
        _rightEye->texture = rightTexture_ ? std::static_pointer_cast<platform::Texture>(rightTexture_) : _renderTexture;
        _rightEye->SetEnabled(true);
    }
    TesselKit::Analytics::FirebaseManager::CurrentAnalytics().SelectMenuARVRMode();
}

void StereoscopicView::MakeRightEye(float separation) {
    if (!_camera) return;
    if (!rightCamera_) {
        platform::SceneObject* eye = platform::SceneObject::Create("RightEye");
        // As a child with only a local offset, the right eye follows each move and turn of the
        // main camera without per-frame code.
        eye->transform().SetParent(&_camera->transform(), false);
        rightCamera_ = eye->AddComponent<platform::Camera>();
    }
    platform::Camera& c = *rightCamera_;
    const platform::Camera& src = *_camera;
    c.transform().SetLocalPosition({separation, 0, 0});
    c.transform().SetLocalRotation(platform::Quaternion::identity);
    // Copied when the view is activated with the eyes apart; later changes to the main camera need
    // another activation.
    c.orthographic = src.orthographic;
    c.fieldOfView = src.fieldOfView;
    c.orthographicSize = src.orthographicSize;
    c.nearClipPlane = src.nearClipPlane;
    c.farClipPlane = src.farClipPlane;
    c.clearFlags = src.clearFlags;
    c.backgroundColor = src.backgroundColor;
    c.cullingMask = src.cullingMask;
    c.depth = src.depth;
    // Needs _renderTexture, which the two setters have created by now.
    if (!rightTexture_) rightTexture_ = std::make_shared<platform::RenderTexture>(_renderTexture->width(), _renderTexture->height());
    c.targetTexture = rightTexture_;
    c.SetEnabled(true);
}

void StereoscopicView::DeactivateStereoscopicView() {
    if (_stereoscopicView) _stereoscopicView->SetActive(false);
    if (_camera) _camera->targetTexture.reset();
    if (rightCamera_) rightCamera_->SetEnabled(false);
    if (_leftEye) _leftEye->SetEnabled(false);
    if (_rightEye) _rightEye->SetEnabled(false);
}
