#pragma once
// The camera preview: shows the device camera's picture (the one the AR view shows behind the
// dinosaurs) on a raw image sized to the picture's aspect, and keeps a photo of it when asked.
// On a desktop the picture is the tracker's camera frame: webcam, video file, picture folder or
// the synthetic camera, whichever the run uses.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/RawImage.h"

namespace TesselKit {

class OpenCamera : public platform::Component {
public:
    static void Describe(platform::TypeInfo<OpenCamera>& t);

    platform::Ref<platform::RawImage> preview;  // shows the live picture (optional)
    platform::Ref<platform::Camera> source;     // whose camera picture; unset: the AR camera, else the main one
    float aspectRatio = 0;                       // the picture's width / height, 0 before the first picture
    std::shared_ptr<platform::Texture2D> photo;  // the photo taken, null when none

    void Update() override;
    // The camera picture shown at the next update becomes `photo`.
    void TakePhoto();
    bool IsTakingPhoto() const { return wantPhoto_; }

private:
    // The camera picture shown now, null when no camera delivers one.
    std::shared_ptr<platform::Texture2D> Picture() const;
    void FitPreview();
    bool wantPhoto_ = false;
};

}  // namespace TesselKit
