#pragma once
// What the tracker reports: card instances with their corners and poses, and found / updated /
// lost events.
#include <array>
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace platform {

// A card's pose relative to the AR camera, in the engine's left-handed, Y-up axes (+X right,
// +Y up, +Z forward, out of the camera). Units are those of the target's physical width
// (metres when the width is given in metres).
// The card's own axes: origin at the picture's centre, +X towards the picture's right edge,
// +Z towards its top edge, +Y out of the printed face. A card held upright, face to the camera,
// has rotation Euler (-90, 0, 0).
// Plain floats so that the engine can take it into its own Vector3 / Quaternion.
struct CardPose {
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
};

// Image pixels of the picture's corners: top-left, top-right, bottom-right, bottom-left.
using CardCorners = std::array<cv::Point2f, 4>;

struct TrackedInstance {
    std::uint64_t id = 0;      // unique for the service's life; two copies of a card differ
    int target = -1;           // index of the target
    std::string targetName;
    CardCorners corners;       // filtered
    CardPose pose;             // from the filtered corners, or of the middle of a curled card
    double bendDeg = 0;        // the arc a curled card spans (0: it lies flat)
    int framesTracked = 0;
};

enum class TrackingEventType { Found, Updated, Lost };

struct TrackingEvent {
    TrackingEventType type = TrackingEventType::Updated;
    std::uint64_t instanceId = 0;
    int target = -1;
    std::string targetName;
    CardCorners corners;       // last known for Lost
    CardPose pose;             // last known for Lost
    std::int64_t frameIndex = 0;
    double timestamp = 0;
};

// Where the time of one frame went.
struct TrackingFrameStats {
    std::int64_t frameIndex = 0;
    double totalMs = 0, trackMs = 0, detectMs = 0;
    double featuresMs = 0, matchMs = 0, verifyMs = 0;  // parts of detectMs
    bool detectionRan = false;
    int features = 0;        // detected in the frame (when detection ran)
    int candidates = 0;      // cards that went to geometric verification
    int tracked = 0;         // instances after this frame
    double focalPx = 0;      // the lens the poses were solved under (focal length, pixels)
};

}  // namespace platform
