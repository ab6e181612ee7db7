#pragma once
// The card's pose from its four image corners and the camera intrinsics (planar PnP), turned
// into the engine's axes.
#include <optional>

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

// Angle in degrees between the card's face normal and the line of sight to its centre.
double CardTiltDeg(const CardPose& pose);

// The same conversion for a pose given in OpenCV camera axes (x right, y down, z forward) with
// card axes x right, y down along the picture and z into the card.
CardPose CardPoseFromOpenCv(const cv::Matx33d& rotation, const cv::Vec3d& position);

}  // namespace platform
