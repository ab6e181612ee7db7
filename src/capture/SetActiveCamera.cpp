/*
 * Collects the cameras set on this component, skips references that resolve to null, and hands the
 * list to the capture controller in Start.
 */
#include "capture/SetActiveCamera.h"

#include "capture/CaptureController.h"
#include "platform/graphics/Camera.h"

namespace TesselKit::Capture {

void SetActiveCamera::Describe(platform::TypeInfo<SetActiveCamera>& t) { t.Field("cameras", &SetActiveCamera::cameras); }

void SetActiveCamera::Start() {
    std::vector<platform::Camera*> list;
    for (const auto& c : cameras)
        if (platform::Camera* cam = c.get()) list.push_back(cam);
    CaptureController::Instance()->SetCamera(list);
}

}  // namespace TesselKit::Capture
