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

// The same conversion for a pose given in OpenCV camera axes (x right, y down, z forward) with
// card axes x right, y down along the picture and z into the card.
CardPose CardPoseFromOpenCv(const cv::Matx33d& rotation, const cv::Vec3d& position);

}  // namespace platform
