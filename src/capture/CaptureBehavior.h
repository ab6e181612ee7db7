#pragma once
// What the photo and the video capture share: the cameras taking part, start and done events,
// and the start and end routines the controller runs.
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Camera;
}

namespace TesselKit::Capture {

class CaptureBehavior {
public:
    using CaptureEvent = platform::Event<>;

    virtual ~CaptureBehavior() = default;

    bool IsCapturing() const { return isCapturing; }

    virtual platform::Routine StartCapture() = 0;
    virtual platform::Routine EndCapture() = 0;
    virtual void SetCamera(const std::vector<platform::Camera*>& cameras);

    CaptureEvent onCaptureStart, onCaptureDone;
    std::vector<platform::Ref<platform::Camera>> activeCameras;

protected:
    // The live cameras of activeCameras.
    std::vector<platform::Camera*> LiveCameras() const;
    bool isCapturing = false;
};

}  // namespace TesselKit::Capture
