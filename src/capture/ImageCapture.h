#pragma once
// The photo: the screen as drawn, with every camera outside the capture list (such as the one
// that draws the interface) hidden for that frame, encoded as PNG and handed to the gallery saver.
#include <memory>
#include <optional>

#include "capture/CaptureBehavior.h"

namespace platform {
class Texture2D;
}

namespace TesselKit::Capture {

class ImageCapture : public CaptureBehavior {
public:
    platform::Routine StartCapture() override;
    platform::Routine EndCapture() override;
    // Stores the list and takes every enabled camera not in it as a camera to hide.
    void SetCamera(const std::vector<platform::Camera*>& cameras) override;

    // Null until SetCamera was called: then nothing is hidden.
    const std::optional<std::vector<platform::Ref<platform::Camera>>>& IgnoredCamera() const { return ignoredCamera; }
    void SetIgnoredCamera(std::vector<platform::Ref<platform::Camera>> cameras) { ignoredCamera = std::move(cameras); }

    // The picture from the read-back until it has been encoded.
    std::shared_ptr<platform::Texture2D> texture;

    // An RGB PNG (no alpha) of a picture whose rows run bottom to top.
    static std::string EncodeRgbPng(const platform::Texture2D& picture);

private:
    void ReactivateCamera();
    std::optional<std::vector<platform::Ref<platform::Camera>>> ignoredCamera;
    CaptureEvent::ListenerId reactivate_ = 0;
};

}  // namespace TesselKit::Capture
