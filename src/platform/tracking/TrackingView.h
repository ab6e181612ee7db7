#pragma once
// A plain window that shows camera frames with the outlines of the tracked cards
// ("kestrel track --view"), until the AR view of the renderer takes over.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracking/TrackingTypes.h"

namespace platform {

class TrackingView {
public:
    // Null, with one error line, when there is no display or no window system.
    static std::unique_ptr<TrackingView> Open(const std::string& title);
    virtual ~TrackingView() = default;

    // Shows `frame` (8-bit BGR or grey) with every instance's outline and name. False once the
    // user closed the window or pressed Escape.
    virtual bool Show(const cv::Mat& frame, const std::vector<TrackedInstance>& instances) = 0;
};

// The frame with outlines drawn in (what the view shows).
cv::Mat DrawOutlines(const cv::Mat& frame, const std::vector<TrackedInstance>& instances);

}  // namespace platform
