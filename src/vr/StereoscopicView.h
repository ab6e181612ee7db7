#pragma once
// The side-by-side view of the headset holder: the camera draws into a render texture that two
// eye images, each half the canvas wide, show. With the setting "vr.eyeSeparation" above 0 the
// right eye gets a camera of its own, that far to the right, and a texture of its own.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

class StereoscopicView : public platform::Component {
public:
    static void Describe(platform::TypeInfo<StereoscopicView>& t);

    bool _isActivateOnStart = false;
    platform::Ref<platform::RectTransform> _canvas;
    platform::Ref<platform::Camera> _camera;
    platform::Ref<platform::SceneObject> _stereoscopicView;
    std::shared_ptr<platform::RenderTexture> _renderTexture;
    platform::Ref<platform::RawImage> _leftEye;
    platform::Ref<platform::RawImage> _rightEye;

    void Awake() override;
    void OnDestroy() override;

    void ActivateStereoscopicView();
    void DeactivateStereoscopicView();
    // The render textures take the width of one eye image and the canvas's height.
    void SetRenderTexturesWidth();
    void SetRenderTexturesHeight();

    // The right eye's own camera while the eyes are apart; null otherwise.
    platform::Camera* rightEyeCamera() const { return rightCamera_.get(); }
    static float EyeSeparation();

private:
    void MakeRightEye(float separation);
    platform::Vector2 CanvasSize() const;

    platform::Ref<platform::Camera> rightCamera_;
    std::shared_ptr<platform::RenderTexture> rightTexture_;
};
