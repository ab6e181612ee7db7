#include "platform/tracking/CardPoseSolver.h"

#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>

namespace platform {
namespace {

std::array<float, 4> QuaternionFromMatrix(const cv::Matx33d& m) {
    double x, y, z, w;
    double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        double s = 0.5 / std::sqrt(trace + 1.0);
        w = 0.25 / s;
        x = (m(2, 1) - m(1, 2)) * s;
        y = (m(0, 2) - m(2, 0)) * s;
        z = (m(1, 0) - m(0, 1)) * s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        double s = 2.0 * std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2));
        w = (m(2, 1) - m(1, 2)) / s;
        x = 0.25 * s;
        y = (m(0, 1) + m(1, 0)) / s;
        z = (m(0, 2) + m(2, 0)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        double s = 2.0 * std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2));
        w = (m(0, 2) - m(2, 0)) / s;
        x = (m(0, 1) + m(1, 0)) / s;
        y = 0.25 * s;
        z = (m(1, 2) + m(2, 1)) / s;
    } else {
        double s = 2.0 * std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1));
        w = (m(1, 0) - m(0, 1)) / s;
        x = (m(0, 2) + m(2, 0)) / s;
        y = (m(1, 2) + m(2, 1)) / s;
        z = 0.25 * s;
    }
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (w < 0) n = -n;  // one sign for equal rotations
    return {float(x / n), float(y / n), float(z / n), float(w / n)};
}

}  // namespace

CardPose CardPoseFromOpenCv(const cv::Matx33d& rotation, const cv::Vec3d& position) {
    // Camera: OpenCV y points down, the engine's up. Card: OpenCV axes run right / down / into
    // the card; the engine's card axes are right / out of the face / towards the top.
    const cv::Matx33d flipY(1, 0, 0, 0, -1, 0, 0, 0, 1);
    const cv::Matx33d cardAxes(1, 0, 0, 0, 0, -1, 0, -1, 0);
    cv::Matx33d r = flipY * rotation * cardAxes;
    CardPose pose;
    pose.position = {float(position[0]), float(-position[1]), float(position[2])};
    pose.rotation = QuaternionFromMatrix(r);
    return pose;
}

std::optional<CardPose> SolveCardPose(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                                      double height) {
    if (!intrinsics.IsValid() || !(width > 0) || !(height > 0)) return std::nullopt;
    const float w = float(width / 2), h = float(height / 2);
    std::vector<cv::Point3f> object = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    std::vector<cv::Point2f> image(corners.begin(), corners.end());
    const cv::Mat k(intrinsics.Matrix());
    // Planar PnP; a pose that does not reproject onto the corners is not taken (the planar
    // solver can return the unturned pose for a card seen squarely and turned half round).
    auto solve = [&](int method, cv::Mat& rvec, cv::Mat& tvec) -> double {
        try {
            if (!cv::solvePnP(object, image, k, cv::noArray(), rvec, tvec, false, method)) return 1e9;
            std::vector<cv::Point2f> back;
            cv::projectPoints(object, rvec, tvec, k, cv::noArray(), back);
            double worst = 0;
            for (std::size_t i = 0; i < back.size(); ++i) worst = std::max(worst, double(cv::norm(back[i] - image[i])));
            return worst;
        } catch (const cv::Exception&) {
            return 1e9;
        }
    };
    cv::Mat rvec, tvec;
    double error = solve(cv::SOLVEPNP_IPPE, rvec, tvec);
    if (error > 1.0) {
        cv::Mat r2, t2;
        double e2 = solve(cv::SOLVEPNP_ITERATIVE, r2, t2);
        if (e2 < error) {
            rvec = r2;
            tvec = t2;
            error = e2;
        }
    }
    if (!(error < 0.05 * std::max(1.0, double(cv::norm(image[0] - image[2]))))) return std::nullopt;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    cv::Vec3d t(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
    if (!(t[2] > 0) || !std::isfinite(t[0] + t[1] + t[2])) return std::nullopt;
    return CardPoseFromOpenCv(r, t);
}

}  // namespace platform
