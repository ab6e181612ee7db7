/*
 * Takes a photo as a coroutine that spans several frames. SetCamera works out which enabled
 * cameras to hide. StartCapture switches them off, reads the screen back and runs EndCapture,
 * which raises onCaptureDone so that ReactivateCamera shows them again, then encodes the picture
 * and passes it to CaptureManager.
 */
#include "capture/ImageCapture.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "capture/CaptureManager.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/render/ScreenCapture.h"

namespace TesselKit::Capture {
namespace {

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string ImageCapture::EncodeRgbPng(const platform::Texture2D& picture) {
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) return {};
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    const auto& px = picture.rawData();
    for (int y = 0; y < h; ++y) {
        // Source rows run bottom to top and PNG rows top to bottom: with h = 4, output row 0 comes
        // from source row 3.
        const unsigned char* src = px.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
        unsigned char* dst = rgb.data() + static_cast<std::size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) std::copy(src + x * 4, src + x * 4 + 3, dst + x * 3);
    }
    std::string out;
    // This stb setting is global, and a flip left on elsewhere would undo the row order made
    // above.
    stbi_flip_vertically_on_write(0);
    stbi_write_png_to_func(Append, &out, w, h, 3, rgb.data(), w * 3);
    return out;
}

void ImageCapture::SetCamera(const std::vector<platform::Camera*>& cameras) {
    CaptureBehavior::SetCamera(cameras);
    std::vector<platform::Ref<platform::Camera>> ignored;
    for (platform::Camera* c : platform::Camera::allCameras()) {
        // A camera that is already off is left out, otherwise ReactivateCamera would switch it on
        // after the photo.
        if (!c->isActiveAndEnabled()) continue;
        if (std::find(cameras.begin(), cameras.end(), c) == cameras.end()) ignored.emplace_back(c);
    }
    ignoredCamera = std::move(ignored);
}

void ImageCapture::ReactivateCamera() {
    if (ignoredCamera)
        for (const auto& c : *ignoredCamera)
            if (platform::Camera* cam = c.get()) cam->gameObject().SetActive(true);
    onCaptureDone.RemoveListener(reactivate_);
    // Zero means not subscribed, so the next StartCapture adds the listener again.
    reactivate_ = 0;
}

platform::Routine ImageCapture::StartCapture() {
    onCaptureStart.Invoke();
    if (ignoredCamera) {
        for (const auto& c : *ignoredCamera)
            if (platform::Camera* cam = c.get()) cam->gameObject().SetActive(false);
        if (!reactivate_) reactivate_ = onCaptureDone.AddListener([this] { ReactivateCamera(); });
    }
    // The cameras go off before this wait, so the frame read afterwards is drawn without them.
    co_await platform::EndOfFrame();
    texture = platform::ScreenCapture::ReadPixels();
    co_await platform::EndOfFrame();
    co_await EndCapture();
    Analytics::FirebaseManager::CurrentAnalytics().SelectMenuCapture();
}

platform::Routine ImageCapture::EndCapture() {
    onCaptureDone.Invoke();
    co_await platform::EndOfFrame();
    if (texture) {
        const std::string png = EncodeRgbPng(*texture);
        texture.reset();
        if (!png.empty()) CaptureManager::TrySaveImage(png);
    }
}

}  // namespace TesselKit::Capture
