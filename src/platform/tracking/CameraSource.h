#pragma once
// Camera sources for the tracker: a webcam, a video file, a folder of pictures or the synthetic
// camera, each giving frames with a timestamp and the camera intrinsics.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace platform {

// Pinhole intrinsics in pixels (no distortion).
struct CameraIntrinsics {
    double fx = 0, fy = 0, cx = 0, cy = 0;
    int width = 0, height = 0;

    // Square pixels, principal point in the middle; `horizontalFovDeg` spans the width.
    static CameraIntrinsics FromFieldOfView(int width, int height, double horizontalFovDeg);
    cv::Matx33d Matrix() const { return {fx, 0, cx, 0, fy, cy, 0, 0, 1}; }
    bool IsValid() const { return fx > 0 && fy > 0 && width > 0 && height > 0; }
};

struct CameraFrame {
    cv::Mat image;            // 8-bit BGR (or 8-bit grey)
    double timestamp = 0;     // seconds since the source opened
    std::int64_t index = 0;   // 0 for the first frame of the source
    CameraIntrinsics intrinsics;
};

// A source of frames. Read() returns false at the end of the source or when a frame cannot be
// read; the reason is logged once and the source stays at its end.
class CameraSource {
public:
    virtual ~CameraSource() = default;
    virtual bool Read(CameraFrame& frame) = 0;
    // The setting it was opened from, e.g. "file:cards.mp4".
    virtual std::string Describe() const = 0;
};

struct CameraOptions {
    int width = 640, height = 480;        // asked of a webcam; size of synthetic frames
    double fieldOfViewDeg = 60;           // horizontal, used where the device says nothing
    double framesPerSecond = 30;          // timestamps of picture folders and synthetic frames
    std::filesystem::path cardsDir;       // synthetic camera: the card pictures it shows
    std::filesystem::path backgroundsDir; // synthetic camera: desk pictures (procedural when empty)
};

// Every PNG or JPEG picture of a folder, in name order (8-bit BGR); unreadable ones skipped.
// With `minSide`, each is halved (area average) for as long as its half's longer side is still
// at least `minSide` pixels.
std::vector<cv::Mat> LoadPictures(const std::filesystem::path& dir, int minSide = 0);

// Opens a source from its setting: "webcam:N", "file:PATH", "images:DIR", "synthetic[:SEED]" or
// "none". Returns null for "none" (silently) and when the source cannot be opened (one error line).
std::unique_ptr<CameraSource> OpenCamera(const std::string& setting, const CameraOptions& options);

// The camera the app runs on. The setting "camera" (flag --camera, environment KESTREL_CAMERA,
// settings file) decides; without it a window run takes webcam:0 when one opens, else the
// synthetic camera, and a headless run has none. Size and field of view come from the settings
// "camera.width", "camera.height" and "camera.fov"; the synthetic camera shows the pictures of
// content/cards.
std::unique_ptr<CameraSource> OpenConfiguredCamera(bool windowed);
CameraOptions ConfiguredCameraOptions();

}  // namespace platform
