#pragma once
// The camera's focal length from many views of cards of known aspect ratio, with the principal
// point left free near the frame's centre. Each view gives two linear constraints on the lens;
// they are weighted by how well the view's corners pin them down, so a card seen squarely adds
// almost nothing and an estimate is only given once the views fix the focal length.
#include <array>
#include <deque>
#include <optional>

#include <opencv2/core.hpp>

#include "platform/tracking/CameraSource.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

struct FocalLengthEstimatorOptions {
    int keptViews = 120;                 // most recent views solved over
    int minViews = 5;                    // views before any estimate
    double cornerNoisePx = 0.3;          // assumed corner noise of one view
    double principalPointSpread = 0.02;  // how far off centre the principal point may be (share of the width)
    double maxRelativeError = 0.06;      // an estimate is given once its spread is below this share
};

class FocalLengthEstimator {
public:
    explicit FocalLengthEstimator(FocalLengthEstimatorOptions options = {});

    void Reset();
    // One view of a `width` x `height` card (physical units) in a frame of `intrinsics` (its
    // principal point is where the search is centred, its focal length where it starts).
    // False when the corners admit no constraint (degenerate or not finite); nothing changes then.
    bool AddView(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width, double height);

    // Focal length in pixels; empty until the views fix it to within the options' share.
    std::optional<double> Estimate() const;
    // The estimate's relative spread (0.01 = 1 %); infinite before any solution.
    double RelativeSpread() const { return spread_; }
    // The principal point that goes with the estimate, in pixels (the frame's until solved).
    cv::Point2d PrincipalPoint() const;
    int Views() const { return int(views_.size()); }

private:
    // Two constraints of one view: residual = rows * (a, b, c, 1), with their change per pixel
    // of each of the eight corner coordinates.
    struct View {
        cv::Matx<double, 2, 4> rows;
        std::array<cv::Matx<double, 2, 4>, 8> perPixel;
    };
    void Solve();

    FocalLengthEstimatorOptions options_;
    std::deque<View> views_;
    cv::Size frameSize_;
    cv::Point2d centre_;       // principal point of the frames' intrinsics, pixels
    double scale_ = 0;         // frame width: image coordinates are in units of it
    cv::Vec3d x_{0, 0, 0};     // (-px, -py, f^2 + px^2 + py^2) in normalised units
    bool solved_ = false;
    double spread_ = 0;
};

}  // namespace platform
