// The synthetic camera's conditions: each family renders what it claims (lens, bend, glare,
// compression, defocus, colour, low light, rolling shutter, upscaled webcam), and repeats by seed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracking/SyntheticCamera.h"

using namespace platform;

namespace {

constexpr double kDeg = CV_PI / 180.0;

// A card of four flat quadrants (blue, green, red, white in BGR order of the quadrants TL, TR,
// BR, BL) with a grey frame: colours can be told apart after any warp.
cv::Mat QuadrantCard() {
    cv::Mat card(420, 300, CV_8UC3, cv::Scalar(128, 128, 128));
    const cv::Scalar colours[4] = {{255, 40, 40}, {40, 255, 40}, {40, 40, 255}, {255, 255, 255}};
    const cv::Rect cells[4] = {{10, 10, 140, 200}, {150, 10, 140, 200}, {150, 210, 140, 200}, {10, 210, 140, 200}};
    for (int i = 0; i < 4; ++i) card(cells[i]).setTo(colours[i]);
    return card;
}

cv::Mat WhiteCard() { return cv::Mat(420, 300, CV_8UC3, cv::Scalar(255, 255, 255)); }

cv::Mat BlackDesk() { return cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 0)); }

// One card held still, no noise and no light changes, unless the test asks for them.
SyntheticScenario Clean(double coverage = 0.15, double tilt = 0, double x = 0.5, double y = 0.5) {
    SyntheticScenario s;
    s.frames = 3;
    s.effects.noiseSigma = 0;
    SyntheticCard card;
    SyntheticKey key;
    key.x = x;
    key.y = y;
    key.coverage = coverage;
    key.tiltDeg = tilt;
    key.tiltAxisDeg = 30;
    key.rollDeg = 10;
    card.keys = {key};
    s.cards.push_back(card);
    return s;
}

struct Rendered {
    cv::Mat image;
    SyntheticTruth truth;
    CameraFrame frame;
};

Rendered RenderOnce(const SyntheticScenario& s, cv::Mat picture, cv::Mat desk, int index = 0) {
    SyntheticCamera camera({std::move(picture)}, {std::move(desk)}, s);
    Rendered r;
    std::vector<SyntheticTruth> truth;
    camera.Render(index, r.frame, truth);
    r.image = r.frame.image;
    if (!truth.empty()) r.truth = truth[0];
    return r;
}

double Psnr(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat d;
    cv::absdiff(a, b, d);
    d.convertTo(d, CV_32F);
    double mse = cv::mean(d.mul(d))[0];
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Columns (or rows) of a bright region on a black frame along one line.
std::pair<int, int> BrightSpan(const cv::Mat& grey, bool row, int at, int threshold = 128) {
    int first = -1, last = -1;
    int n = row ? grey.cols : grey.rows;
    for (int i = 0; i < n; ++i) {
        int v = row ? grey.at<std::uint8_t>(at, i) : grey.at<std::uint8_t>(i, at);
        if (v >= threshold) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

}  // namespace

// The projected corners follow the lens given: field of view and principal point off centre;
// the frames claim the lens they are told to (a camera that does not know its own).
TEST(SyntheticCamera, LensFieldOfViewAndPrincipalPoint) {
    struct Case {
        double fov;
        cv::Point2d offset;
        double tilt;
    } cases[] = {{30, {0, 0}, 0}, {30, {0.04, -0.03}, 45}, {60, {-0.05, 0.02}, 30}, {100, {0.03, 0.04}, 55}, {100, {0, 0}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fov << " deg, offset " << c.offset << ", tilt " << c.tilt);
        SyntheticScenario s = Clean(0.15, c.tilt, 0.45, 0.55);
        s.fieldOfViewDeg = c.fov;
        s.principalOffset = c.offset;
        s.reportedFieldOfViewDeg = 60;
        Rendered r = RenderOnce(s, QuadrantCard(), BlackDesk());
        ASSERT_TRUE(r.truth.inScene);
        // Independently: the card's corners in 3D through the stated pinhole.
        double f = 320.0 / std::tan(c.fov * kDeg / 2);
        cv::Matx33d k(f, 0, 320 + c.offset.x * 640, 0, f, 240 + c.offset.y * 480, 0, 0, 1);
        double w = 0.063, h = 0.063 * 420 / 300;
        std::vector<cv::Point3d> local = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
        for (int i = 0; i < 4; ++i) {
            cv::Vec3d p = k * (r.truth.rotation * cv::Vec3d(local[i]) + r.truth.position);
            EXPECT_NEAR(r.truth.corners[i].x, p[0] / p[2], 0.01);
            EXPECT_NEAR(r.truth.corners[i].y, p[1] / p[2], 0.01);
        }
        // The card's centre lands where the key puts it.
        cv::Vec3d centre = k * r.truth.position;
        EXPECT_NEAR(centre[0] / centre[2], 0.45 * 640, 0.01);
        EXPECT_NEAR(centre[1] / centre[2], 0.55 * 480, 0.01);
        // The picture is drawn there: each quadrant's middle shows its colour.
        std::vector<cv::Point2f> src = {{-0.5f, -0.5f}, {299.5f, -0.5f}, {299.5f, 419.5f}, {-0.5f, 419.5f}};
        std::vector<cv::Point2f> dst(r.truth.corners.begin(), r.truth.corners.end());
        cv::Matx33d toImage(cv::getPerspectiveTransform(src, dst));
        const cv::Point2d middles[4] = {{80, 110}, {220, 110}, {220, 310}, {80, 310}};
        const cv::Vec3b expected[4] = {{255, 40, 40}, {40, 255, 40}, {40, 40, 255}, {255, 255, 255}};
        for (int q = 0; q < 4; ++q) {
            cv::Vec3d p = toImage * cv::Vec3d(middles[q].x, middles[q].y, 1);
            cv::Vec3b got = r.image.at<cv::Vec3b>(int(std::lround(p[1] / p[2])), int(std::lround(p[0] / p[2])));
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], expected[q][ch], 12) << "quadrant " << q;
        }
        // The frame claims 60 degrees, centred; the camera knows the truth.
        EXPECT_NEAR(r.frame.intrinsics.fx, 320.0 / std::tan(30 * kDeg), 1e-6);
        EXPECT_NEAR(r.frame.intrinsics.cx, 320, 1e-9);
        SyntheticCamera camera({QuadrantCard()}, {BlackDesk()}, s);
        EXPECT_NEAR(camera.Intrinsics().fx, f, 1e-6);
        EXPECT_NEAR(camera.Intrinsics().cy, k(1, 2), 1e-9);
    }
}

// A bent card is a cylinder of the given arc: seen face-on, its outline shows the chord (not
// the arc) across, and the edges nearer the camera look taller (or shorter when bent away).
TEST(SyntheticCamera, BentCardFollowsTheCylinder) {
    struct Case {
        double bendDeg;
        bool acrossHeight;
    } cases[] = {{30, false}, {60, false}, {90, false}, {-60, false}, {-90, false}, {70, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bendDeg << " deg" << (c.acrossHeight ? " across the height" : ""));
        SyntheticScenario s = Clean(0.12, 0);
        s.cards[0].keys[0].rollDeg = 0;
        s.cards[0].bendDeg = c.bendDeg;
        s.cards[0].bendAcrossHeight = c.acrossHeight;
        Rendered r = RenderOnce(s, WhiteCard(), BlackDesk());
        ASSERT_TRUE(r.truth.inScene);
        cv::Mat grey;
        cv::cvtColor(r.image, grey, cv::COLOR_BGR2GRAY);

        const double f = 320.0 / std::tan(30 * kDeg), z = r.truth.position[2];
        const double w = 0.063, h = 0.063 * 420 / 300;
        const double theta = std::abs(c.bendDeg) * kDeg, sign = c.bendDeg > 0 ? 1 : -1;
        const double bentSide = c.acrossHeight ? h : w, flatSide = c.acrossHeight ? w : h;
        const double radius = bentSide / theta;
        const double halfChord = radius * std::sin(theta / 2), sag = radius * (1 - std::cos(theta / 2));
        const double edgeDepth = z - sign * sag;
        // Across the bend: the chord at the edges' depth.
        double chordPx = 2 * f * halfChord / edgeDepth;
        // Along the cylinder's axis: the edges' and the middle's extent.
        double edgeTall = f * flatSide / edgeDepth, middleTall = f * flatSide / z;

        auto across = BrightSpan(grey, !c.acrossHeight, c.acrossHeight ? 320 : 240);
        // (pixels counted at half brightness: the anti-aliased outline adds up to a pixel a side)
        EXPECT_NEAR(across.second - across.first + 1, chordPx, 2.5);
        const int centre = c.acrossHeight ? 240 : 320;
        const int nearEdge = int(std::lround(centre + 0.97 * f * halfChord / edgeDepth));
        auto middle = BrightSpan(grey, c.acrossHeight, centre);
        auto edge = BrightSpan(grey, c.acrossHeight, nearEdge);
        EXPECT_NEAR(middle.second - middle.first + 1, middleTall, 2.5);
        EXPECT_NEAR(edge.second - edge.first + 1, edgeTall, 2.5);
        if (c.bendDeg > 0) EXPECT_GT(edge.second - edge.first, middle.second - middle.first + 3);
        else EXPECT_LT(edge.second - edge.first, middle.second - middle.first - 3);
        // The true corners are the picture's corners on the cylinder.
        double cx = c.acrossHeight ? f * (flatSide / 2) / edgeDepth : f * halfChord / edgeDepth;
        double cy = c.acrossHeight ? f * halfChord / edgeDepth : f * (flatSide / 2) / edgeDepth;
        EXPECT_NEAR(r.truth.corners[2].x - 320, cx, 0.6);
        EXPECT_NEAR(r.truth.corners[2].y - 240, cy, 0.6);
        EXPECT_NEAR(r.truth.corners[0].x - 320, -cx, 0.6);
    }
}

// Each look-changing condition against the same frame without it.
TEST(SyntheticCamera, ConditionsChangeTheFrameAsClaimed) {
    const SyntheticScenario base = Clean(0.2, 0);
    const Rendered clean = RenderOnce(base, WhiteCard(), BlackDesk());
    cv::Mat cleanGrey;
    cv::cvtColor(clean.image, cleanGrey, cv::COLOR_BGR2GRAY);

    {  // Glare: blown out at its centre, the card untouched far from it.
        SCOPED_TRACE("glare");
        SyntheticScenario s = base;
        s.cards[0].glare = {1.8, 0.3, 0.3, 0.08};
        Rendered grey = RenderOnce(s, cv::Mat(420, 300, CV_8UC3, cv::Scalar(90, 90, 90)), BlackDesk());
        s.cards[0].glare.strength = 0;
        Rendered none = RenderOnce(s, cv::Mat(420, 300, CV_8UC3, cv::Scalar(90, 90, 90)), BlackDesk());
        std::vector<cv::Point2f> src = {{-0.5f, -0.5f}, {299.5f, -0.5f}, {299.5f, 419.5f}, {-0.5f, 419.5f}};
        std::vector<cv::Point2f> dst(grey.truth.corners.begin(), grey.truth.corners.end());
        cv::Matx33d toImage(cv::getPerspectiveTransform(src, dst));
        auto at = [&](const cv::Mat& img, double u, double v) {
            cv::Vec3d p = toImage * cv::Vec3d(u, v, 1);
            return img.at<cv::Vec3b>(int(std::lround(p[1] / p[2])), int(std::lround(p[0] / p[2])))[1];
        };
        EXPECT_GE(at(grey.image, 0.3 * 300, 0.3 * 420), 250);
        EXPECT_EQ(at(none.image, 0.3 * 300, 0.3 * 420), 90);
        EXPECT_NEAR(at(grey.image, 0.85 * 300, 0.85 * 420), 90, 2);
    }
    {  // JPEG: close to a real encoder at the same quality, and worse at lower quality.
        SCOPED_TRACE("jpeg");
        SyntheticScenario s = Clean(0.2, 30);
        cv::Mat card = QuadrantCard();
        cv::putText(card, "T", {100, 300}, cv::FONT_HERSHEY_SIMPLEX, 4, cv::Scalar(0, 0, 0), 8);
        cv::Mat desk(480, 640, CV_8UC3);
        cv::randu(desk, 0, 255);
        cv::GaussianBlur(desk, desk, {0, 0}, 3);
        const Rendered sharp = RenderOnce(s, card, desk);
        double previous = 99;
        for (int quality : {90, 50, 15}) {
            s.effects.jpegQuality = quality;
            Rendered r = RenderOnce(s, card, desk);
            std::vector<std::uint8_t> bytes;
            cv::imencode(".jpg", sharp.image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
            cv::Mat real = cv::imdecode(bytes, cv::IMREAD_COLOR);
            double toClean = Psnr(r.image, sharp.image);
            EXPECT_GT(Psnr(r.image, real), 34.0) << "quality " << quality;
            EXPECT_NEAR(toClean, Psnr(real, sharp.image), 1.5) << "quality " << quality;
            EXPECT_LT(toClean, previous) << "quality " << quality;
            previous = toClean;
        }
    }
    {  // Defocus: a sharp edge spreads over about the disc's diameter.
        SCOPED_TRACE("defocus");
        for (double radius : {1.5, 4.0}) {
            SyntheticScenario s = base;
            s.cards[0].keys[0].rollDeg = 0;
            s.effects.defocusPx = radius;
            Rendered r = RenderOnce(s, WhiteCard(), BlackDesk());
            cv::Mat g;
            cv::cvtColor(r.image, g, cv::COLOR_BGR2GRAY);
            auto outer = BrightSpan(g, true, 240, 25), inner = BrightSpan(g, true, 240, 230);
            double spread = inner.first - outer.first;
            EXPECT_GE(spread, 0.8 * radius) << radius;
            EXPECT_LE(spread, 2.0 * radius + 1) << radius;
        }
    }
    {  // White balance and ink: a grey card changes colour by the gains and the ink's gamma.
        SCOPED_TRACE("colour");
        SyntheticScenario s = base;
        s.effects.whiteBalance = {1.25, 1.0, 0.8};
        s.cards[0].ink.gamma = 1.3;
        s.cards[0].ink.gains = {1.0, 0.9, 1.0};
        Rendered r = RenderOnce(s, cv::Mat(420, 300, CV_8UC3, cv::Scalar(150, 150, 150)), BlackDesk());
        cv::Vec3b got = r.image.at<cv::Vec3b>(240, 320);
        double inked = 255 * std::pow(150 / 255.0, 1.3);
        EXPECT_NEAR(got[0], inked * 1.25, 2);
        EXPECT_NEAR(got[1], inked * 0.9, 2);
        EXPECT_NEAR(got[2], inked * 0.8, 2);
    }
    {  // Low light: dimmer by the gain's limit, with the sensor's shot noise.
        SCOPED_TRACE("low light");
        for (double level : {0.05, 0.25}) {
            SyntheticScenario s = base;
            s.effects.lightLevel = level;
            Rendered r = RenderOnce(s, cv::Mat(420, 300, CV_8UC3, cv::Scalar(128, 128, 128)), BlackDesk());
            cv::Mat patch;
            r.image(cv::Rect(300, 220, 40, 40)).convertTo(patch, CV_32F);
            cv::Scalar mean, sd;
            cv::meanStdDev(patch.reshape(1), mean, sd);
            double gain = std::min(1 / level, 8.0), electrons = 128 / 255.0 * 6000 * level;
            EXPECT_NEAR(mean[0], 128 * level * gain, 2.0) << level;
            double expected = 255 * gain / 6000 * std::sqrt(electrons + 9);
            EXPECT_NEAR(sd[0], expected, 0.15 * expected + 0.3) << level;
        }
    }
}

// Rolling shutter: a card moving sideways is sheared by its motion over the readout, and the
// true corners follow the shear.
TEST(SyntheticCamera, RollingShutterShearsAMovingCard) {
    struct Case {
        double readout, speedPx;
    } cases[] = {{1.0, 12}, {0.6, -20}, {0.0, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "readout " << c.readout << ", " << c.speedPx << " px a frame");
        SyntheticScenario s = Clean(0.2, 0);
        s.effects.readoutShare = c.readout;
        s.effects.exposure = 0;
        SyntheticKey a = s.cards[0].keys[0], b = a;
        a.rollDeg = b.rollDeg = 0;
        a.frame = 0;
        b.frame = 10;
        b.x = a.x + 10 * c.speedPx / 640;
        s.cards[0].keys = {a, b};
        Rendered r = RenderOnce(s, WhiteCard(), BlackDesk(), 5);
        cv::Mat g;
        cv::cvtColor(r.image, g, cv::COLOR_BGR2GRAY);
        const auto& q = r.truth.corners;
        double expectedShift = c.speedPx * c.readout * (q[3].y - q[0].y) / 480;
        EXPECT_NEAR(q[3].x - q[0].x, expectedShift, 0.2);  // left edge leans by the motion over its rows
        int top = int(std::ceil(q[0].y)) + 2, bottom = int(std::floor(q[3].y)) - 2;
        double leftTop = BrightSpan(g, true, top).first, leftBottom = BrightSpan(g, true, bottom).first;
        EXPECT_NEAR(leftBottom - leftTop, c.speedPx * c.readout * (bottom - top) / 480, 1.5);
    }
}

// A low-resolution webcam scaled up: frames of the delivered size, corners and lens scaled.
TEST(SyntheticCamera, WebcamUpscaledFromLowResolution) {
    SyntheticScenario s = Clean(0.2, 20);
    s.size = {320, 240};
    s.upscaleTo = {640, 480};
    Rendered low = RenderOnce(s, WhiteCard(), cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 0, 0)));
    SyntheticScenario full = Clean(0.2, 20);
    Rendered high = RenderOnce(full, WhiteCard(), BlackDesk());
    ASSERT_EQ(low.image.size(), cv::Size(640, 480));
    EXPECT_EQ(low.frame.intrinsics.width, 640);
    for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm(low.truth.corners[i] - high.truth.corners[i]), 0.8) << i;
    // Less detail than a real 640 x 480 frame: the card's edges are softer.
    cv::Mat gl, gh, dl, dh;
    cv::cvtColor(low.image, gl, cv::COLOR_BGR2GRAY);
    cv::cvtColor(high.image, gh, cv::COLOR_BGR2GRAY);
    cv::Sobel(gl, dl, CV_32F, 1, 0);
    cv::Sobel(gh, dh, CV_32F, 1, 0);
    double maxLow, maxHigh;
    cv::minMaxLoc(cv::abs(dl), nullptr, &maxLow);
    cv::minMaxLoc(cv::abs(dh), nullptr, &maxHigh);
    EXPECT_LT(maxLow, 0.8 * maxHigh);
}

// Every family: settings within the family's range, the card wholly in the frame at 10-40 %
// coverage and at most 60 degrees on every frame, the same frames for the same seed.
TEST(SyntheticCamera, ConditionFamiliesAreSeededAndInRange) {
    const cv::Size pictureSize(300, 420);
    for (int i = 0; i < kSyntheticConditionCount; ++i) {
        const auto family = SyntheticCondition(i);
        SCOPED_TRACE(SyntheticConditionName(family));
        SyntheticCondition parsed;
        ASSERT_TRUE(ParseSyntheticCondition(SyntheticConditionName(family), parsed));
        EXPECT_EQ(parsed, family);
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SyntheticScenario s = SyntheticScenario::ForCondition(family, seed, 0, pictureSize, 4);
            ASSERT_EQ(s.cards.size(), 1u);
            const auto& card = s.cards[0];
            switch (family) {
                case SyntheticCondition::Lens:
                    EXPECT_GE(s.fieldOfViewDeg, 30);
                    EXPECT_LE(s.fieldOfViewDeg, 100);
                    EXPECT_LE(std::abs(s.principalOffset.x), 0.04);
                    EXPECT_GT(std::abs(s.principalOffset.x) + std::abs(s.principalOffset.y), 0.0);
                    break;
                case SyntheticCondition::Glare: EXPECT_GE(card.glare.strength, 1.0); break;
                case SyntheticCondition::Bent:
                    EXPECT_GE(std::abs(card.bendDeg), 30);
                    EXPECT_LE(std::abs(card.bendDeg), 90);
                    break;
                case SyntheticCondition::Jpeg:
                    EXPECT_GE(s.effects.jpegQuality, 15);
                    EXPECT_LE(s.effects.jpegQuality, 50);
                    break;
                case SyntheticCondition::Defocus:
                    EXPECT_GE(s.effects.defocusPx, 1.5);
                    EXPECT_LE(s.effects.defocusPx, 4);
                    break;
                case SyntheticCondition::Colour: EXPECT_NE(s.effects.whiteBalance, cv::Vec3d(1, 1, 1)); break;
                case SyntheticCondition::LowLight:
                    EXPECT_GE(s.effects.lightLevel, 0.03);
                    EXPECT_LE(s.effects.lightLevel, 0.15);
                    break;
                case SyntheticCondition::RollingShutter: EXPECT_GE(s.effects.readoutShare, 0.6); break;
                case SyntheticCondition::Webcam: EXPECT_EQ(s.size, cv::Size(320, 240)); break;
                case SyntheticCondition::Plain: break;
            }
            EXPECT_EQ(s.reportedFieldOfViewDeg, 60);
            if (seed != 1) continue;  // rendering one seed is enough for the frames

            SyntheticCamera a({QuadrantCard()}, {}, s), b({QuadrantCard()}, {}, s);
            SyntheticCamera other({QuadrantCard()}, {}, SyntheticScenario::ForCondition(family, seed + 100, 0, pictureSize, 1));
            CameraFrame fa, fb, fo;
            ASSERT_TRUE(other.Read(fo));
            while (a.Read(fa)) {
                ASSERT_TRUE(b.Read(fb));
                ASSERT_EQ(fa.image.size(), cv::Size(640, 480));
                EXPECT_EQ(cv::norm(fa.image, fb.image, cv::NORM_INF), 0.0) << "frame " << fa.index;
                if (fa.index == 0) {
                    EXPECT_GT(cv::norm(fa.image, fo.image, cv::NORM_L1), 0.0) << "another seed";
                }
                const SyntheticTruth& t = a.Truth()[0];
                ASSERT_TRUE(t.inScene);
                for (const auto& c : t.corners) {
                    EXPECT_GT(c.x, 0);
                    EXPECT_GT(c.y, 0);
                    EXPECT_LT(c.x, 640);
                    EXPECT_LT(c.y, 480);
                }
                EXPECT_GE(t.coverage, family == SyntheticCondition::Bent ? 0.07 : 0.095);
                EXPECT_LE(t.coverage, 0.42);
                double tilt = std::acos(std::clamp(t.rotation(2, 2), -1.0, 1.0)) / kDeg;
                EXPECT_LE(tilt, 60.5);
            }
        }
        // Without a card: the same condition, nothing in the scene.
        EXPECT_TRUE(SyntheticScenario::ForCondition(family, 4, -1, pictureSize).cards.empty());
    }
}
