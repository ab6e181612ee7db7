#pragma once
// Shared by the tracking tests: a few real card pictures, a service built on them, and small
// synthetic scenarios.
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracking/SyntheticCamera.h"
#include "platform/tracking/TrackingService.h"

namespace trackingtest {

// Small frames keep the tests quick on two cores.
inline const cv::Size kFrameSize(480, 360);

inline std::filesystem::path CardsDir() { return std::filesystem::path(KESTREL_SOURCE_CONTENT_DIR) / "cards"; }

// The pictures the tests use, by name, in this order.
inline const std::vector<std::string>& CardNames() {
    static const std::vector<std::string> names = {"triceratops", "stegosaurus", "dimorphodon", "archaeopteryx"};
    return names;
}

// The first bytes of a PNG whose header declares 100000 x 100000 pixels (no decoder may see it).
inline std::string HugePngHeader() {
    std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x02\x00\x00\x00", 29);
    return png + std::string(64, '\0');
}

std::vector<cv::Mat> CardPictures();
std::vector<cv::Mat> DeskPictures();

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A card standing still at (x, y) in shares of the frame from `from` to `to` (inclusive).
platform::SyntheticCard StillCard(int picture, double x, double y, double coverage, double tiltDeg, double rollDeg, int from, int to);

platform::SyntheticScenario Scenario(int frames, std::vector<platform::SyntheticCard> cards, int background = 1);

// Mean distance between reported and true corners.
double CornerError(const platform::CardCorners& reported, const std::array<cv::Point2f, 4>& truth);

// A service over CardNames(), started, with the reference cache in `cacheDir` (empty: none).
std::unique_ptr<platform::TrackingService> StartedService(const std::filesystem::path& cacheDir = {});
// The same with other options (events are not logged and frames not paced all the same).
std::unique_ptr<platform::TrackingService> StartedService(platform::TrackingOptions options);

}  // namespace trackingtest
