#include "platform/tracking/CardPoseSolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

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

namespace {

struct Fit {
    CardPose pose;
    double errorPx = 0;
};

std::optional<Fit> SolveWithError(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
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
    return Fit{CardPoseFromOpenCv(r, t), error};
}

CameraIntrinsics WithFocal(CameraIntrinsics k, double focal) {
    k.fx = k.fy = focal;
    return k;
}

double FocalForFov(const CameraIntrinsics& k, double fovDeg) {
    return 0.5 * k.width / std::tan(0.5 * fovDeg * CV_PI / 180.0);
}

}  // namespace

std::optional<CardPose> SolveCardPose(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                                      double height) {
    if (auto fit = SolveWithError(corners, intrinsics, width, height)) return fit->pose;
    return std::nullopt;
}

std::optional<double> EstimateFocalLength(const CardCorners& corners, const CameraIntrinsics& intrinsics,
                                          double width, double height) {
    if (!intrinsics.IsValid() || !(width > 0) || !(height > 0)) return std::nullopt;
    // Image coordinates about the principal point, in units of the frame width, keep the two
    // constraints of comparable size.
    const double s = intrinsics.width;
    const double w = width / 2, h = height / 2;
    std::vector<cv::Point2f> object = {{float(-w), float(-h)}, {float(w), float(-h)}, {float(w), float(h)}, {float(-w), float(h)}};
    std::vector<cv::Point2f> image;
    for (const auto& c : corners) image.emplace_back(float((c.x - intrinsics.cx) / s), float((c.y - intrinsics.cy) / s));
    cv::Mat hm;
    try {
        hm = cv::getPerspectiveTransform(object, image);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (hm.empty()) return std::nullopt;
    cv::Matx33d H(hm);
    // H ~ K [r1 r2 t]: with u = 1/f^2, r1 . r2 = 0 and |r1| = |r2| are linear in u.
    const double a1 = H(0, 0), b1 = H(1, 0), c1 = H(2, 0), a2 = H(0, 1), b2 = H(1, 1), c2 = H(2, 1);
    const double p1 = a1 * a2 + b1 * b2, q1 = c1 * c2;
    const double p2 = a1 * a1 + b1 * b1 - a2 * a2 - b2 * b2, q2 = c1 * c1 - c2 * c2;
    const double den = p1 * p1 + p2 * p2;
    if (!(den > 0)) return std::nullopt;
    const double u = -(p1 * q1 + p2 * q2) / den;
    if (!(u > 0) || !std::isfinite(u)) return std::nullopt;
    const double f = s / std::sqrt(u);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<LensPose> SolveCardPoseAnyLens(const CardCorners& corners, const CameraIntrinsics& intrinsics,
                                             double width, double height, double minFovDeg, double maxFovDeg) {
    if (!intrinsics.IsValid()) return std::nullopt;
    if (!(minFovDeg > 0 && minFovDeg <= maxFovDeg && maxFovDeg < 180)) {
        auto fit = SolveWithError(corners, intrinsics, width, height);
        if (!fit) return std::nullopt;
        return LensPose{fit->pose, intrinsics.fx, fit->errorPx};
    }
    const double longest = FocalForFov(intrinsics, minFovDeg), shortest = FocalForFov(intrinsics, maxFovDeg);
    std::optional<LensPose> given;
    if (auto fit = SolveWithError(corners, intrinsics, width, height)) given = LensPose{fit->pose, intrinsics.fx, fit->errorPx};
    // A lens whose fit is within the corners' noise is as good as any other: keep the one we were
    // given. A small card fits a wrong lens within a pixel, so the margin scales with its size.
    const double margin = std::max(0.25, 0.003 * double(cv::norm(corners[0] - corners[2])));
    if (given && given->errorPx <= margin) return given;

    std::vector<double> focals;
    if (auto f = EstimateFocalLength(corners, intrinsics, width, height)) focals.push_back(std::clamp(*f, shortest, longest));
    for (int i = 0; i <= 10; ++i) focals.push_back(FocalForFov(intrinsics, minFovDeg + (maxFovDeg - minFovDeg) * i / 10));
    std::optional<LensPose> best;
    for (double f : focals) {
        auto fit = SolveWithError(corners, WithFocal(intrinsics, f), width, height);
        if (fit && (!best || fit->errorPx < best->errorPx)) best = LensPose{fit->pose, f, fit->errorPx};
    }
    if (given && (!best || given->errorPx <= best->errorPx + margin)) return given;
    return best;
}

double CardTiltDeg(const CardPose& pose) {
    // The card's +Y (face normal) turned by the pose's quaternion.
    const double x = pose.rotation[0], y = pose.rotation[1], z = pose.rotation[2], w = pose.rotation[3];
    const cv::Vec3d n(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
    cv::Vec3d sight(pose.position[0], pose.position[1], pose.position[2]);
    double len = cv::norm(sight) * cv::norm(n);
    if (!(len > 0)) return 0;
    double c = std::min(1.0, std::abs(n.dot(sight)) / len);
    return std::acos(c) * 180.0 / CV_PI;
}

}  // namespace platform
