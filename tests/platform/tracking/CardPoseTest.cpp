#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>

#include <gtest/gtest.h>

#include "TrackingTestSupport.h"
#include "platform/tracking/CardPoseSolver.h"
#include "platform/tracking/OneEuroFilter.h"

using namespace platform;
using namespace trackingtest;

namespace {

// A 0.063 x 0.088 card at `distance` straight ahead, shifted by (dx, dy) metres in OpenCV axes
// (x right, y down), upright and facing the camera.
CardCorners FacingCorners(const CameraIntrinsics& k, double distance, double dx, double dy) {
    const double w = 0.063 / 2, h = 0.088 / 2;
    auto project = [&](double x, double y) {
        return cv::Point2f(float(k.fx * (x + dx) / distance + k.cx), float(k.fy * (y + dy) / distance + k.cy));
    };
    return {project(-w, -h), project(w, -h), project(w, h), project(-w, h)};
}

// The card 0.4 m ahead, tilted by `tiltDeg` about an axis in its plane at `axisDeg`, through
// the lens `k`; the true pose in `truth`.
CardCorners TiltedCorners(const CameraIntrinsics& k, double tiltDeg, double axisDeg, double dx, CardPose& truth) {
    const double w = 0.063 / 2, h = 0.088 / 2;
    std::vector<cv::Point3f> object = {{float(-w), float(-h), 0}, {float(w), float(-h), 0}, {float(w), float(h), 0}, {float(-w), float(h), 0}};
    const double a = axisDeg * CV_PI / 180, t = tiltDeg * CV_PI / 180;
    cv::Vec3d rvec(std::cos(a) * t, std::sin(a) * t, 0);
    cv::Vec3d tvec(dx, 0.01, 0.4);
    std::vector<cv::Point2f> image;
    cv::projectPoints(object, rvec, tvec, cv::Mat(k.Matrix()), cv::noArray(), image);
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    truth = CardPoseFromOpenCv(r, tvec);
    return {image[0], image[1], image[2], image[3]};
}

double Distance(const CardPose& a, const CardPose& b) {
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += std::pow(double(a.position[std::size_t(i)]) - b.position[std::size_t(i)], 2);
    return std::sqrt(sum);
}

}  // namespace

TEST(CardPose, AnyLensFitsCardsSeenThroughOtherLenses) {
    // The camera is configured for 60 degrees; the pictures come through other lenses.
    const auto configured = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    struct Case {
        double fovDeg, tiltDeg, axisDeg, dx;
    };
    for (const Case& c : {Case{30, 45, 0, 0.0}, Case{30, 60, 70, 0.01}, Case{95, 40, 20, -0.05}, Case{95, 55, 100, 0.03},
                          Case{60, 50, 30, 0.02}, Case{120, 35, 0, 0.0}, Case{18, 50, 45, 0.0}}) {
        SCOPED_TRACE("lens " + std::to_string(int(c.fovDeg)) + " deg, tilt " + std::to_string(int(c.tiltDeg)));
        const auto lens = CameraIntrinsics::FromFieldOfView(640, 480, c.fovDeg);
        CardPose truth;
        CardCorners corners = TiltedCorners(lens, c.tiltDeg, c.axisDeg, c.dx, truth);
        auto fit = SolveCardPoseAnyLens(corners, configured, 0.063, 0.088);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(fit->focalPx, lens.fx, 0.02 * lens.fx);
        EXPECT_LT(fit->errorPx, 0.5);
        EXPECT_LT(Distance(fit->pose, truth), 0.02 * 0.4);
        EXPECT_NEAR(CardTiltDeg(fit->pose), CardTiltDeg(truth), 2.0);
        auto focal = EstimateFocalLength(corners, configured, 0.063, 0.088);
        ASSERT_TRUE(focal.has_value());
        EXPECT_NEAR(*focal, lens.fx, 0.005 * lens.fx);
    }
}

TEST(CardPose, AnyLensKeepsTheGivenLensWhenItFitsAndRefusesNonRectangles) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    // A card seen squarely fits every lens: the given one is kept, and the view says nothing
    // about the focal length.
    CardCorners facing = FacingCorners(k, 0.4, 0.01, 0);
    auto fit = SolveCardPoseAnyLens(facing, k, 0.063, 0.088);
    ASSERT_TRUE(fit.has_value());
    EXPECT_DOUBLE_EQ(fit->focalPx, k.fx);
    EXPECT_NEAR(fit->pose.position[2], 0.4, 1e-3);
    EXPECT_NEAR(CardTiltDeg(fit->pose), std::atan2(0.01, 0.4) * 180 / CV_PI, 0.1);  // seen a little from the side
    EXPECT_FALSE(EstimateFocalLength(facing, k, 0.063, 0.088).has_value());

    // Outlines that no card in front of any lens makes: the corners in crossed order, an
    // outline caved in at one corner, a point.
    const CardCorners crossed = {facing[0], facing[2], facing[1], facing[3]};
    const CardCorners dart = {cv::Point2f(250, 150), cv::Point2f(390, 150), cv::Point2f(320, 200), cv::Point2f(320, 380)};
    const CardCorners point = {cv::Point2f(10, 10), cv::Point2f(10, 10), cv::Point2f(10, 10), cv::Point2f(10, 10)};
    for (const CardCorners& q : {crossed, dart, point}) {
        auto bad = SolveCardPoseAnyLens(q, k, 0.063, 0.088);
        EXPECT_FALSE(bad.has_value()) << "outline at " << q[0].x << "," << q[0].y;
    }
    EXPECT_FALSE(SolveCardPoseAnyLens(facing, CameraIntrinsics{}, 0.063, 0.088).has_value());
}

TEST(CardPose, UprightFacingCardIsMinusNinetyAboutX) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    struct Case {
        double dx, dy;
        float x, y;  // expected engine position (y up)
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0.05, 0, 0.05f, 0}, Case{0, -0.04, 0, 0.04f}, Case{-0.03, 0.02, -0.03f, -0.02f}}) {
        auto pose = SolveCardPose(FacingCorners(k, 0.4, c.dx, c.dy), k, 0.063, 0.088);
        ASSERT_TRUE(pose.has_value());
        EXPECT_NEAR(pose->position[0], c.x, 1e-3);
        EXPECT_NEAR(pose->position[1], c.y, 1e-3);  // above the middle of the picture is +Y
        EXPECT_NEAR(pose->position[2], 0.4, 1e-3);  // in front of the camera is +Z
        // Euler (-90, 0, 0): the card's +Y (out of its face) points back at the camera (-Z),
        // its +Z (the picture's top) points up (+Y).
        EXPECT_NEAR(pose->rotation[0], -std::sqrt(0.5), 1e-3);
        EXPECT_NEAR(pose->rotation[1], 0, 1e-3);
        EXPECT_NEAR(pose->rotation[2], 0, 1e-3);
        EXPECT_NEAR(pose->rotation[3], std::sqrt(0.5), 1e-3);
    }
}

TEST(CardPose, CardUpsideDownTurnsAboutTheViewAxis) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    CardCorners upright = FacingCorners(k, 0.5, 0, 0);
    // Picture top-left now at the bottom right: a half turn about the line of sight.
    CardCorners turned = {upright[2], upright[3], upright[0], upright[1]};
    auto pose = SolveCardPose(turned, k, 0.063, 0.088);
    ASSERT_TRUE(pose.has_value());
    // Half turn about camera Z after the upright pose: q = (0,0,1,0) * (-s,0,0,s) = (0, -s, s, 0)
    // (a quaternion and its negative are the same turn).
    const float s = float(std::sqrt(0.5));
    float sign = pose->rotation[2] >= 0 ? 1.f : -1.f;
    EXPECT_NEAR(sign * pose->rotation[0], 0, 1e-3);
    EXPECT_NEAR(sign * pose->rotation[1], -s, 1e-3);
    EXPECT_NEAR(sign * pose->rotation[2], s, 1e-3);
    EXPECT_NEAR(sign * pose->rotation[3], 0, 1e-3);
}

TEST(CardPose, DegenerateCornersGiveNoPose) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    CardCorners point = {cv::Point2f(10, 10), cv::Point2f(10, 10), cv::Point2f(10, 10), cv::Point2f(10, 10)};
    EXPECT_FALSE(SolveCardPose(point, k, 0.063, 0.088).has_value());
    EXPECT_FALSE(SolveCardPose(FacingCorners(k, 0.4, 0, 0), CameraIntrinsics{}, 0.063, 0.088).has_value());
}

TEST(OneEuroFilter, StillValuesCalmDownMovingValuesKeepUp) {
    OneEuroFilter still({1.5, 0.3, 1.0}), moving({1.5, 0.3, 1.0});
    cv::RNG rng(3);
    double sumSq = 0, lag = 0;
    for (int i = 0; i < 300; ++i) {
        double t = i / 30.0;
        double noisy = 100 + rng.gaussian(0.5);
        double out = still.Filter(noisy, t);
        if (i >= 30) sumSq += (out - 100) * (out - 100);
        double target = 100 + 10.0 * i;  // 300 pixels a second
        double follow = moving.Filter(target, t);
        if (i >= 30) lag = std::max(lag, target - follow);
    }
    EXPECT_LT(std::sqrt(sumSq / 270), 0.3);  // the noise was 0.5
    EXPECT_LT(lag, 3.0);                       // of 10 pixels a frame
}
