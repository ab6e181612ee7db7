// Card tracking at start-up: only the run's mode is set here. The camera and the tracker start in
// the scenes that show cards (a CardTracking component there) once the camera permission is
// granted, and stop when those scenes unload. Headless runs track each frame on the main thread
// (repeatable); window runs use the worker.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/AppModules.h"
#include "platform/ar/ArSession.h"
#include "platform/graphics/Camera.h"
#include "platform/render/CameraBackground.h"
#include "platform/tracking/CardTracking.h"
#include "platform/tracking/TrackingService.h"

namespace kestrel {
namespace {

// The tracker's latest camera picture becomes the AR camera's background (when it has one).
void ShowLatestFrame(platform::TrackingService& service) {
    static std::int64_t shownFrame = -1;  // the camera frame last put behind the AR view
    platform::Camera* cam = platform::ArSession::ArCamera();
    auto* background = cam ? cam->GetComponent<platform::CameraBackground>() : nullptr;
    if (!background) return;
    platform::CameraFrame frame;
    if (!service.LatestFrame(frame) || frame.image.empty()) return;
    // A new scene's background has no picture yet: it gets the latest even when it was shown before.
    if (frame.index == shownFrame && background->frameTexture()) return;
    const bool grey = frame.image.channels() == 1;
    if (!background->SetFrame(frame.image.data, frame.image.cols, frame.image.rows, static_cast<int>(frame.image.step),
                              grey ? platform::PixelLayout::Gray8 : platform::PixelLayout::Bgr24))
        return;
    shownFrame = frame.index;
    // The AR camera sees what the shown part of the picture saw, so dinosaurs stand on their cards.
    if (background->fit == platform::BackgroundFit::Fill && frame.intrinsics.fy > 0) {
        const double w = frame.image.cols, h = frame.image.rows;
        const double sw = cam->pixelWidth(), sh = cam->pixelHeight();
        if (sw > 0 && sh > 0) {
            const double scale = std::max(sw / w, sh / h);
            cam->fieldOfView = static_cast<float>(2 * std::atan(sh / scale / 2 / frame.intrinsics.fy) * 180 / 3.14159265358979);
        }
    }
}

}  // namespace

void SetupTracking(platform::Engine&, const RunOptions& options) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool windowed = !options.headless && ((display && *display) || (wayland && *wayland));
    platform::CardTracking::SetThreaded(windowed);
    platform::CardTracking::SetPollHandler(ShowLatestFrame);
}
}  // namespace kestrel
