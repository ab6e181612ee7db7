/*
 * Checks the recovery of a curled card's corners, middle and bend, first from point pairs and then
 * through the whole tracking service. For the points, CurledImage rolls the flat picture onto a
 * cylinder and projects it, which yields both the noisy input for FitBentCard and the exact
 * corners to compare with. The service tests read rendered frames from a synthetic camera and take
 * the truth from it. Poses have y up while the image has it down, so PoseInImage turns them back
 * into pixels before the comparison.
 */
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>

#include <gtest/gtest.h>

#include "TrackingTestSupport.h"
#include "platform/tracking/CardPoseSolver.h"

using namespace platform;
using namespace trackingtest;

namespace {

constexpr double kDeg = CV_PI / 180;
const cv::Size kPicture(252, 352);
// Card size in the unit of the positions. Both sides come to 4000 picture pixels per unit, so
// picture pixels are square on the card.
constexpr double kWidth = 0.063, kHeight = 0.088;

// Picture pixel (u, v) of a card curled by `bendDeg` (the arc it spans) about an axis along its
// height (or across it), its middle at `rvec`/`tvec`, seen through `k`.
cv::Point2f CurledImage(double u, double v, double bendDeg, bool acrossHeight, const cv::Vec3d& rvec, const cv::Vec3d& tvec,
                        const CameraIntrinsics& k) {
    // Whole numbers are pixel centres, hence the half: u = 125.5 is the middle of the card (s =
    // 0), and u = -0.5 is its left edge.
    double s = ((u + 0.5) / kPicture.width - 0.5) * kWidth, t = ((v + 0.5) / kPicture.height - 0.5) * kHeight;
    cv::Vec3d local(s, t, 0);
    const double bend = bendDeg * kDeg;
    // A flat card would need an infinite radius, so it keeps its plane coordinates.
    if (std::abs(bend) > 1e-9) {
        // The curled side keeps its length as an arc, so the radius is length over angle: 90
        // degrees across the width gives 0.063 / 1.571 = 0.040. along / r is then the angle from
        // the middle, here up to 45 degrees each way.
        const double r = (acrossHeight ? kHeight : kWidth) / std::abs(bend), along = acrossHeight ? t : s;
        // Zero at the middle, so tvec stays the card's middle at every bend. A positive bend moves
        // the edges to negative z, which is towards the camera when the card is not turned.
        const double lift = -(bend > 0 ? 1 : -1) * r * (1 - std::cos(along / r));
        local = acrossHeight ? cv::Vec3d(s, r * std::sin(along / r), lift) : cv::Vec3d(r * std::sin(along / r), t, lift);
    }
    cv::Matx33d rot;
    cv::Rodrigues(rvec, rot);
    cv::Vec3d c = rot * local + tvec;
    return {float(k.fx * c[0] / c[2] + k.cx), float(k.fy * c[1] / c[2] + k.cy)};
}

// Pixel where a pose's position (engine axes: y up) appears.
cv::Point2f PoseInImage(const CardPose& pose, const CameraIntrinsics& k) {
    const double x = pose.position[0], y = -pose.position[1], z = pose.position[2];
    return {float(k.fx * x / z + k.cx), float(k.fy * y / z + k.cy)};
}

}  // namespace

TEST(BentCard, CurlFitRecoversCornersMiddleAndBendFromPoints) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    const cv::Vec3d rvec(0.5, 0.2, 0.1), tvec(0.01, -0.005, 0.3);
    struct Case {
        double bendDeg;
        bool acrossHeight;
    };
    for (const Case& c : {Case{30, false}, Case{-60, false}, Case{90, false}, Case{-45, true}, Case{75, true}}) {
        SCOPED_TRACE("curl " + std::to_string(int(c.bendDeg)) + (c.acrossHeight ? " across the height" : " across the width"));
        std::vector<cv::Point2f> picture, image;
        // The fixed seed gives each case the same points and noise.
        cv::RNG rng(7);
        for (int i = 0; i < 40; ++i) {
            // The points stay 10 pixels inside the border, so the fit has to extend the curve to
            // reach the corners.
            double u = rng.uniform(10.0, kPicture.width - 10.0), v = rng.uniform(10.0, kPicture.height - 10.0);
            picture.emplace_back(float(u), float(v));
            image.push_back(CurledImage(u, v, c.bendDeg, c.acrossHeight, rvec, tvec, k) +
                            cv::Point2f(float(rng.gaussian(0.2)), float(rng.gaussian(0.2))));
        }
        auto fit = FitBentCard(picture, image, kPicture, k, kWidth, kHeight);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(fit->bendDeg, c.bendDeg, 3.0);
        EXPECT_EQ(fit->acrossHeight, c.acrossHeight);
        EXPECT_LT(fit->rmsPx, 0.5);
        // The outer edges of the border pixels, not their centres, going round from the top left
        // through the top right.
        const double cu[4] = {-0.5, kPicture.width - 0.5, kPicture.width - 0.5, -0.5};
        const double cv4[4] = {-0.5, -0.5, kPicture.height - 0.5, kPicture.height - 0.5};
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(cv::norm(fit->corners[std::size_t(i)] - CurledImage(cu[i], cv4[i], c.bendDeg, c.acrossHeight, rvec, tvec, k)), 1.0)
                << "corner " << i;
        cv::Matx33d rot;
        cv::Rodrigues(rvec, rot);
        CardPose truth = CardPoseFromOpenCv(rot, tvec);
        EXPECT_LT(cv::norm(PoseInImage(fit->pose, k) - PoseInImage(truth, k)), 1.0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(fit->pose.position[std::size_t(i)], truth.position[std::size_t(i)], 0.005);
    }
}

TEST(BentCard, CurlFitRefusesTooFewOrMismatchedPoints) {
    const auto k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    std::vector<cv::Point2f> picture(8, {10, 10}), image(8, {100, 100});
    EXPECT_FALSE(FitBentCard(picture, image, kPicture, k, kWidth, kHeight).has_value());
    // Only picture grows, so this call has 20 points against 8.
    picture.resize(20, {20, 30});
    EXPECT_FALSE(FitBentCard(picture, image, kPicture, k, kWidth, kHeight).has_value());
    // The counts agree again, but the 12 added points have no valid x, and that must be refused
    // too.
    image.resize(20, {std::nanf(""), 0});
    EXPECT_FALSE(FitBentCard(picture, image, kPicture, k, kWidth, kHeight).has_value());
}

TEST(BentCard, TrackedCurledCardsKeepTheirCornersAndStandOnTheirMiddle) {
    struct Case {
        double bendDeg;
        bool acrossHeight;
    };
    TempDir cache;  // the cards' features are built once
    // The flat card is the reference: its corners must stay as good as before.
    for (const Case& c : {Case{0, false}, Case{30, false}, Case{-60, false}, Case{90, false}, Case{60, true}}) {
        SCOPED_TRACE("curl " + std::to_string(int(c.bendDeg)) + (c.acrossHeight ? " across the height" : ""));
        // A fresh service for each curl, so no track carries over; only the cache is shared.
        auto service = StartedService(cache.Path());
        SyntheticCard card = StillCard(0, 0.5, 0.5, 0.25, 35, 10, 0, 11);
        card.bendDeg = c.bendDeg;
        card.bendAcrossHeight = c.acrossHeight;
        SyntheticCamera camera(CardPictures(), DeskPictures(), Scenario(12, {card}));
        CameraFrame frame;
        int checked = 0;
        while (camera.Read(frame)) {
            service->ProcessFrame(frame);
            service->PollEvents();
            // The first four frames are left to the tracker to find the card and settle.
            if (frame.index < 4) continue;
            auto instances = service->Instances();
            ASSERT_EQ(instances.size(), 1u) << "frame " << frame.index;
            const SyntheticTruth& t = camera.Truth()[0];
            EXPECT_LT(CornerError(instances[0].corners, t.corners), c.bendDeg == 0 ? 1.5 : 3.0) << "frame " << frame.index;
            const auto k = camera.Intrinsics();
            // The synthetic truth has y down, unlike the pose, so it is projected without a change
            // of sign.
            cv::Point2f middle(float(k.fx * t.position[0] / t.position[2] + k.cx), float(k.fy * t.position[1] / t.position[2] + k.cy));
            EXPECT_LT(cv::norm(PoseInImage(instances[0].pose, k) - middle), 3.0) << "frame " << frame.index;
            // A flat card must report a bend of exactly 0; curled ones may be off by 12 degrees.
            EXPECT_NEAR(instances[0].bendDeg, c.bendDeg, c.bendDeg == 0 ? 0.0 : 12.0);
            ++checked;
        }
        // Twelve frames less the four skipped. Without this count the test would pass if the
        // camera gave no frames.
        EXPECT_EQ(checked, 8);
    }
}
