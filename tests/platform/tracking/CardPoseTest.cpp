#include <cmath>

#include <gtest/gtest.h>

#include "TrackingTestSupport.h"
#include "platform/tracking/BinaryIndex.h"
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

}  // namespace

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

TEST(BinaryIndex, FindsNearCopiesAmongManyDescriptors) {
    cv::RNG rng(11);
    cv::Mat data(20000, 32, CV_8UC1);
    rng.fill(data, cv::RNG::UNIFORM, 0, 256);
    BinaryIndex index;
    index.Build(data, BinaryIndex::ParamsFor(data.rows));
    int found = 0;
    for (int q = 0; q < 200; ++q) {
        int target = rng.uniform(0, data.rows);
        cv::Mat query = data.row(target).clone();
        for (int flips = 0; flips < 12; ++flips) {  // a good match: 12 of 256 bits differ
            int bit = rng.uniform(0, 256);
            query.at<std::uint8_t>(0, bit / 8) ^= std::uint8_t(1u << (bit % 8));
        }
        BinaryIndex::Match m[3];
        index.Query(query.ptr(), 64, m, 3);
        if (m[0].index == target) {
            ++found;
            EXPECT_EQ(m[0].distance, BinaryIndex::Distance(query.ptr(), data.ptr(target)));
            EXPECT_LE(m[0].distance, 12);
        }
        for (int k = 1; k < 3; ++k) {
            if (m[k].index >= 0) {
                EXPECT_GE(m[k].distance, m[k - 1].distance);
            }
        }
    }
    EXPECT_GE(found, 190);
    // Unrelated random descriptors are about 128 bits away: nothing within 64.
    cv::Mat stranger(1, 32, CV_8UC1);
    rng.fill(stranger, cv::RNG::UNIFORM, 0, 256);
    BinaryIndex::Match m[1];
    index.Query(stranger.ptr(), 64, m, 1);
    EXPECT_EQ(m[0].index, -1);
}
