/*
 * Keeps the cameras as Refs and filters them on reading, so callers of LiveCameras get no null
 * pointers.
 */
#include "capture/CaptureBehavior.h"

#include "platform/graphics/Camera.h"

namespace TesselKit::Capture {

// Replaces the earlier list instead of adding to it.
void CaptureBehavior::SetCamera(const std::vector<platform::Camera*>& cameras) {
    activeCameras.clear();
    for (platform::Camera* c : cameras) activeCameras.emplace_back(c);
}

std::vector<platform::Camera*> CaptureBehavior::LiveCameras() const {
    std::vector<platform::Camera*> out;
    for (const auto& c : activeCameras)
        if (platform::Camera* cam = c.get()) out.push_back(cam);
    return out;
}

}  // namespace TesselKit::Capture
