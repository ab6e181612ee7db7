#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>

#include <gtest/gtest.h>

#include "platform/tracking/CardPoseSolver.h"
#include "platform/tracking/FocalLengthEstimator.h"

using namespace platform;

namespace {

constexpr double kCardW = 0.063, kCardH = 0.088;

// A lens of `fovDeg` across 640 x 480 whose principal point is (ox, oy) of the frame's size off centre.
CameraIntrinsics OffCentreLens(double fovDeg, double ox, double oy) {
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, fovDeg);
    k.cx += ox * k.width;
    k.cy += oy * k.height;
    return k;
}

// A card held in front of the lens, tilted by `tiltDeg` about an in-plane axis at `axisDeg`, at a
// distance where it spans about a third of the frame's width, its corners with noise of
// `noisePx` (a tracker's corners are never exact).
CardCorners View(const CameraIntrinsics& k, double tiltDeg, double axisDeg, double rollDeg, double x, double y,
                 double noisePx, cv::RNG& rng) {
    const double w = kCardW / 2, h = kCardH / 2;
    std::vector<cv::Point3f> object = {{float(-w), float(-h), 0}, {float(w), float(-h), 0}, {float(w), float(h), 0}, {float(-w), float(h), 0}};
    const double a = axisDeg * CV_PI / 180, t = tiltDeg * CV_PI / 180, r = rollDeg * CV_PI / 180;
    cv::Matx33d tilt, roll;
    cv::Rodrigues(cv::Vec3d(std::cos(a) * t, std::sin(a) * t, 0), tilt);
    cv::Rodrigues(cv::Vec3d(0, 0, r), roll);
    cv::Vec3d rvec;
    cv::Rodrigues(tilt * roll, rvec);
    const double z = k.fx * kCardW / (0.33 * k.width);
    cv::Vec3d tvec((x * k.width - k.cx) * z / k.fx, (y * k.height - k.cy) * z / k.fy, z);
    std::vector<cv::Point2f> image;
    cv::projectPoints(object, rvec, tvec, cv::Mat(k.Matrix()), cv::noArray(), image);
    CardCorners corners;
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] = image[i] + cv::Point2f(float(rng.gaussian(noisePx)), float(rng.gaussian(noisePx)));
    return corners;
}

// Frames report the configured 60-degree lens with its principal point in the middle.
const CameraIntrinsics kClaimed = CameraIntrinsics::FromFieldOfView(640, 480, 60);

}  // namespace

TEST(FocalLengthEstimator, ConvergesOnTheTrueLensWithThePrincipalPointOffCentre) {
    // A card turning slowly in front of the camera, as a hand holds it, for 30 frames.
    struct Case {
        double fovDeg, ox, oy, tiltDeg;
    };
    for (const Case& c : {Case{30, 0.04, -0.03, 40}, Case{40, -0.02, 0.04, 30}, Case{55, 0.03, 0.03, 35},
                          Case{70, -0.04, -0.04, 45}, Case{85, 0.04, 0.02, 30}, Case{100, -0.03, 0.04, 40},
                          Case{100, 0.0, 0.0, 50}}) {
        SCOPED_TRACE("lens " + std::to_string(int(c.fovDeg)) + " deg, principal point off by " + std::to_string(c.ox) + ", " +
                     std::to_string(c.oy));
        const CameraIntrinsics lens = OffCentreLens(c.fovDeg, c.ox, c.oy);
        FocalLengthEstimator estimator;
        cv::RNG rng(std::uint64_t(c.fovDeg * 100 + c.tiltDeg));
        for (int f = 0; f < 30; ++f) {
            const double s = f / 29.0;
            ASSERT_TRUE(estimator.AddView(View(lens, c.tiltDeg + 15 * s, 20 + 40 * s, -5 + 10 * s, 0.45 + 0.1 * s, 0.5, 0.3, rng),
                                          kClaimed, kCardW, kCardH));
        }
        EXPECT_EQ(estimator.Views(), 30);
        auto focal = estimator.Estimate();
        EXPECT_TRUE(focal.has_value()) << "spread " << estimator.RelativeSpread() << " at " << estimator.PrincipalPoint() << " truth " << lens.cx << "," << lens.cy;
        if (!focal) continue;
        EXPECT_NEAR(*focal, lens.fx, 0.05 * lens.fx);
        EXPECT_LT(estimator.RelativeSpread(), 0.05);
    }
}

TEST(FocalLengthEstimator, GivesNoEstimateRatherThanAWrongOne) {
    // Cards seen squarely or nearly so fit every lens: however many frames, no estimate, or (at
    // the tilts that start to tell) a right one.
    const CameraIntrinsics lens = OffCentreLens(80, 0.03, -0.02);
    for (double tiltDeg : {0.0, 2.0, 5.0, 10.0, 15.0}) {
        SCOPED_TRACE("tilt " + std::to_string(int(tiltDeg)) + " deg");
        FocalLengthEstimator estimator;
        cv::RNG rng(std::uint64_t(7 + tiltDeg));
        for (int f = 0; f < 60; ++f) {
            const double s = f / 59.0;
            estimator.AddView(View(lens, tiltDeg, 30 + 10 * s, 40 * s, 0.3 + 0.4 * s, 0.4 + 0.2 * s, 0.5, rng), kClaimed, kCardW,
                              kCardH);
            auto focal = estimator.Estimate();
            if (focal) {
                EXPECT_NEAR(*focal, lens.fx, 0.05 * lens.fx) << "after " << f + 1 << " views";
            }
        }
        if (tiltDeg <= 5) {
            EXPECT_FALSE(estimator.Estimate().has_value());
        }
    }
}

TEST(FocalLengthEstimator, ShrugsOffSlippedCornersAndRefusesUnusableViews) {
    const CameraIntrinsics lens = OffCentreLens(45, -0.03, 0.03);
    FocalLengthEstimator estimator;
    cv::RNG rng(11);
    for (int f = 0; f < 30; ++f) {
        CardCorners corners = View(lens, 35 + f * 0.5, 40 + f * 1.3, 0, 0.5, 0.5, 0.3, rng);
        // Every sixth view one corner slipped along an edge of the picture.
        if (f % 6 == 5) corners[2] += cv::Point2f(9, -6);
        ASSERT_TRUE(estimator.AddView(corners, kClaimed, kCardW, kCardH));
    }
    auto focal = estimator.Estimate();
    ASSERT_TRUE(focal.has_value()) << "spread " << estimator.RelativeSpread();
    EXPECT_NEAR(*focal, lens.fx, 0.05 * lens.fx);

    // Views that say nothing are refused and change nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CardCorners good = View(lens, 40, 10, 0, 0.5, 0.5, 0, rng);
    CardCorners notFinite = good;
    notFinite[1].x = float(nan);
    const CardCorners point = {cv::Point2f(10, 10), cv::Point2f(10, 10), cv::Point2f(10, 10), cv::Point2f(10, 10)};
    const CardCorners line = {cv::Point2f(10, 10), cv::Point2f(20, 20), cv::Point2f(30, 30), cv::Point2f(40, 40)};
    struct Bad {
        const char* what;
        CardCorners corners;
        CameraIntrinsics intrinsics;
        double width, height;
    };
    for (const Bad& b : {Bad{"corners not finite", notFinite, kClaimed, kCardW, kCardH},
                         Bad{"all corners at one point", point, kClaimed, kCardW, kCardH},
                         Bad{"corners on a line", line, kClaimed, kCardW, kCardH},
                         Bad{"no lens", good, CameraIntrinsics{}, kCardW, kCardH},
                         Bad{"card without size", good, kClaimed, 0, kCardH},
                         Bad{"card size not finite", good, kClaimed, kCardW, nan}}) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(estimator.AddView(b.corners, b.intrinsics, b.width, b.height));
        EXPECT_EQ(estimator.Views(), 30);
        ASSERT_TRUE(estimator.Estimate().has_value());
        EXPECT_DOUBLE_EQ(*estimator.Estimate(), *focal);
    }

    // Another frame size starts over.
    EXPECT_TRUE(estimator.AddView(good, CameraIntrinsics::FromFieldOfView(320, 240, 60), kCardW, kCardH));
    EXPECT_EQ(estimator.Views(), 1);
    EXPECT_FALSE(estimator.Estimate().has_value());
}
