/*
 * Chooses the capture size from the camera's aspect ratio and the screen's orientation, with a
 * fixed size when there is no camera.
 */
#include "capture/CaptureConfig.h"

#include <cmath>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"

namespace TesselKit::Capture {

std::pair<int, int> CaptureConfig::GetAspectRatio(const platform::Camera* mainCam) {
    if (!mainCam) return {1024, 768};
    const float aspect = mainCam->aspect();
    const auto o = platform::Screen::orientation();
    const bool landscape = o == platform::ScreenOrientation::LandscapeLeft || o == platform::ScreenOrientation::LandscapeRight;
    // An aspect of 1.5 gives 1080 x 720; 1.25 falls through to 1024 x 768.
    if (landscape && aspect >= 1.3f) return {static_cast<int>(std::ceil(aspect * 720)), 720};
    if (!landscape && aspect >= 0.75f) return {static_cast<int>(std::ceil(720 / aspect)), 720};
    return {1024, 768};
}

}  // namespace TesselKit::Capture
