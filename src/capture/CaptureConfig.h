#pragma once
// Fixed settings of the captures: the album, the file names, the capture size.
#include <chrono>
#include <string>
#include <utility>

namespace platform {
class Camera;
}

namespace TesselKit::Capture {

struct FileNameConfig {
    std::string prefix;
    std::string extension;  // with its leading dot
};

class CaptureConfig {
public:
    static inline const std::string albumName = "DinosaurVivo+";
    static constexpr const char* dateTimeFormat = "yyyy-MM-dd-HHmmss";
    static inline const FileNameConfig video{"Recording", ".mp4"};
    static inline const FileNameConfig image{"Screenshot", ".png"};

    // Width and height for a capture through `mainCam`: 1024 x 768, or 720 high at the camera's
    // aspect ratio when it is wide enough for the screen's orientation.
    static std::pair<int, int> GetAspectRatio(const platform::Camera* mainCam);
};

}  // namespace TesselKit::Capture
