#pragma once
// The card's pose from its four image corners and the camera intrinsics (planar PnP), turned
// into the engine's axes.
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracking/CameraSource.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

// `width` x `height` is the card's physical size. Empty when the corners admit no pose.
std::optional<CardPose> SolveCardPose(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                                      double height);

// A pose together with the lens it was solved under.
struct LensPose {
    CardPose pose;
    double focalPx = 0;   // focal length in pixels (square pixels)
    double errorPx = 0;   // worst corner's reprojection error
};

// The pose under whichever lens between `minFovDeg` and `maxFovDeg` (horizontal field of view)
// fits the corners best; the lens of `intrinsics` is kept unless another fits clearly better
// (by more than the corners' noise, 0.3 % of the card's diagonal, at least a quarter pixel).
// Empty when no lens in the range gives a pose.
std::optional<LensPose> SolveCardPoseAnyLens(const CardCorners& corners, const CameraIntrinsics& intrinsics,
                                             double width, double height, double minFovDeg = 15,
                                             double maxFovDeg = 120);

// The focal length (pixels) under which the corners are a width x height rectangle, from the
// homography; the principal point is that of `intrinsics`. Empty when the view does not fix it.
std::optional<double> EstimateFocalLength(const CardCorners& corners, const CameraIntrinsics& intrinsics,
                                          double width, double height);

// A card that is not flat: a cylinder curl along its width or its height, and its middle's pose.
struct BentCardFit {
    CardPose pose;            // the card's middle (the surface there is tangent to the pose's face)
    CardCorners corners{};    // the curved card's corners in the image
    double bendDeg = 0;       // the arc the card spans; positive bends its edges towards the camera
    bool acrossHeight = false;  // false: the cylinder's axis runs along the picture's height
    double rmsPx = 0;         // reprojection error over the points
    // The same in OpenCV axes (see CardPoseFromOpenCv) and the curvature in 1/metres.
    cv::Vec3d rvec, tvec;
    double curvature = 0;
};

// Fits the curled card to point pairs (picture pixels of a `picture`-sized card, image pixels)
// under the lens of `intrinsics`, curled about either axis, and keeps the best. `previous` (the
// last frame's fit) is tried first and kept when it still fits within a pixel. Empty when the
// points are too few or no fit converges in front of the camera.
std::optional<BentCardFit> FitBentCard(const std::vector<cv::Point2f>& picturePts, const std::vector<cv::Point2f>& imagePts,
                                       cv::Size picture, const CameraIntrinsics& intrinsics, double width, double height,
                                       const BentCardFit* previous = nullptr);

// Where picture pixel `p` of the curled card appears; false when behind the camera.
bool ProjectOnCurl(const BentCardFit& fit, cv::Point2f p, cv::Size picture, const CameraIntrinsics& intrinsics, double width,
                   double height, cv::Point2f& out);

// Angle in degrees between the card's face normal and the line of sight to its centre.
double CardTiltDeg(const CardPose& pose);

// The same conversion for a pose given in OpenCV camera axes (x right, y down, z forward) with
// card axes x right, y down along the picture and z into the card.
CardPose CardPoseFromOpenCv(const cv::Matx33d& rotation, const cv::Vec3d& position);

}  // namespace platform
