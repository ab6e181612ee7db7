#pragma once
// The stand-alone photo button: takes the camera's next picture (through its OpenCamera), asks
// whether to keep it and saves it into the gallery's album "TK".
#include "capture/OpenCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit {

class TakePictureButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<TakePictureButton>& t);
    // How long to wait for a camera picture before giving up (the engine's real-time clock).
    static constexpr float kPictureWaitSeconds = 2;

    platform::Ref<OpenCamera> openCamera;

    void TakePicture();
    void SavePicture();

private:
    platform::Routine ProcessPicture();
    bool waiting_ = false;  // a picture is being waited for: another press changes nothing
};

}  // namespace TesselKit
