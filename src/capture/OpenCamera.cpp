/*
 * Shows the current camera frame on a raw image and keeps a copy of it on request. Update does the
 * work: it fetches the frame through Picture, refreshes aspectRatio, fits the preview and serves a
 * pending TakePhoto. The request stays pending while there is no usable frame, so the photo comes
 * from the first one that arrives.
 */
#include "capture/OpenCamera.h"

#include "platform/ar/ArSession.h"
#include "platform/render/CameraBackground.h"
#include "platform/ui/RectTransform.h"

namespace TesselKit {

void OpenCamera::Describe(platform::TypeInfo<OpenCamera>& t) {
    t.Field("preview", &OpenCamera::preview)
        .Field("source", &OpenCamera::source)
        .Field("aspectRatio", &OpenCamera::aspectRatio)
        .Method("TakePhoto", &OpenCamera::TakePhoto);
}

std::shared_ptr<platform::Texture2D> OpenCamera::Picture() const {
    platform::Camera* cam = source.get();
    if (!cam) cam = platform::ArSession::ArCamera();
    if (!cam) cam = platform::Camera::main();
    const auto* background = cam ? cam->GetComponent<platform::CameraBackground>() : nullptr;
    return background ? background->frameTexture() : nullptr;
}

void OpenCamera::TakePhoto() { wantPhoto_ = true; }

void OpenCamera::Update() {
    const auto picture = Picture();
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    aspectRatio = static_cast<float>(picture->width()) / static_cast<float>(picture->height());
    if (platform::RawImage* p = preview.get()) {
        p->texture = picture;
        FitPreview();
    }
    if (wantPhoto_) {
        // The pixels are copied into a new texture because `picture` is shared with the live
        // camera background.
        auto copy = std::make_shared<platform::Texture2D>(picture->width(), picture->height());
        copy->rawData() = picture->rawData();
        copy->Apply();
        photo = std::move(copy);
        wantPhoto_ = false;
    }
}

// Keeps the preview's height and gives it the picture's aspect (a preview stretched across its
// parent keeps its width).
void OpenCamera::FitPreview() {
    platform::RectTransform* rt = preview->rectTransform();
    if (!rt || rt->anchorMin().x != rt->anchorMax().x) return;
    const platform::Vector2 size = rt->sizeDelta();
    // A height of 300 and an aspect of 1.5 give a width of 450.
    const float width = size.y * aspectRatio;
    if (width != size.x) rt->SetSizeDelta({width, size.y});
}

}  // namespace TesselKit
