#include "platform/tracking/SyntheticCamera.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace platform {
namespace {

constexpr double kDeg = CV_PI / 180.0;

// A plain cluttered desk for when no desk pictures are installed.
cv::Mat ProceduralDesk(cv::Size size, std::uint32_t seed) {
    cv::RNG rng(0xD35Cu + seed);
    cv::Mat img(size, CV_8UC3, cv::Scalar(90, 120, 150));
    for (int i = 0; i < 160; ++i) {
        cv::Scalar c(rng.uniform(20, 240), rng.uniform(20, 240), rng.uniform(20, 240));
        cv::Point p(rng.uniform(0, size.width), rng.uniform(0, size.height));
        int r = rng.uniform(4, size.width / 10);
        switch (i % 3) {
            case 0: cv::rectangle(img, cv::Rect(p, cv::Size(r, r * 2 / 3)), c, cv::FILLED); break;
            case 1: cv::circle(img, p, r / 2, c, cv::FILLED, cv::LINE_AA); break;
            default:
                cv::line(img, p, p + cv::Point(rng.uniform(-r, r), rng.uniform(-r, r)), c, rng.uniform(1, 5), cv::LINE_AA);
        }
    }
    cv::GaussianBlur(img, img, {3, 3}, 0.8);
    return img;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

cv::Matx33d Rodrigues(const cv::Vec3d& v) {
    cv::Matx33d r;
    cv::Rodrigues(v, r);
    return r;
}

double QuadArea(const std::vector<cv::Point2f>& q) { return std::abs(cv::contourArea(q)); }

}  // namespace

SyntheticScenario SyntheticScenario::Random(std::uint32_t seed, int pictures, int frames, cv::Size size) {
    SyntheticScenario s;
    s.size = size;
    s.frames = frames;
    s.seed = seed;
    s.background = int(seed);
    cv::RNG rng(0x5EEDu + seed * 2654435761u);
    s.effects.noiseSigma = 2.5;
    s.effects.lightAmplitude = 0.1;
    s.effects.lightGradient = 0.15;
    if (pictures <= 0) return s;

    // Two lanes, the left and the right half of the frame, so that cards seldom slide over each
    // other (as cards lying on a table); each card enters from its lane's side, top or bottom.
    for (int lane = 0; lane < 2; ++lane) {
        int t = 10 + lane * 70;
        const double centre = lane == 0 ? 0.29 : 0.71;
        while (t < frames - 60) {
            SyntheticCard card;
            card.picture = rng.uniform(0, pictures);
            card.occluderSide = rng.uniform(0, 4);
            int duration = rng.uniform(90, 240);
            auto inner = [&](int frame) {
                SyntheticKey k;
                k.frame = frame;
                k.x = centre + rng.uniform(-0.06, 0.06);
                k.y = rng.uniform(0.35, 0.65);
                k.coverage = rng.uniform(0.05, 0.22);
                k.tiltDeg = rng.uniform(0.0, 55.0);
                k.tiltAxisDeg = rng.uniform(0.0, 180.0);
                k.rollDeg = rng.uniform(-180.0, 180.0);
                k.occlusion = rng.uniform(0.0, 1.0) < 0.2 ? rng.uniform(0.05, 0.3) : 0.0;
                return k;
            };
            auto outside = [&](int frame, const SyntheticKey& near) {
                SyntheticKey k = near;
                k.frame = frame;
                int side = rng.uniform(0, 3);
                if (side == 0) k.x = lane == 0 ? -0.45 : 1.45;
                if (side == 1) k.y = -0.6;
                if (side == 2) k.y = 1.6;
                k.occlusion = 0;
                return k;
            };
            SyntheticKey first = inner(t + 25);
            card.keys.push_back(outside(t, first));
            card.keys.push_back(first);
            int stops = rng.uniform(1, 4);
            for (int i = 1; i <= stops; ++i) card.keys.push_back(inner(t + 25 + (duration - 50) * i / stops));
            card.keys.push_back(outside(t + duration, card.keys.back()));
            s.cards.push_back(card);
            t += duration + rng.uniform(20, 120);
        }
    }
    return s;
}

SyntheticCamera::SyntheticCamera(std::vector<cv::Mat> pictures, std::vector<cv::Mat> backgrounds, SyntheticScenario scenario)
    : scenario_(std::move(scenario)) {
    for (auto& p : pictures) {
        Picture pic;
        cv::Mat level = p;
        if (level.channels() == 1) cv::cvtColor(level, level, cv::COLOR_GRAY2BGR);
        pic.levels.push_back(level);
        while (level.rows > 32 && level.cols > 32) {
            cv::Mat next;
            cv::resize(level, next, cv::Size((level.cols + 1) / 2, (level.rows + 1) / 2), 0, 0, cv::INTER_AREA);
            pic.levels.push_back(next);
            level = next;
        }
        pictures_.push_back(std::move(pic));
    }
    backgrounds_ = std::move(backgrounds);
    SetScenario(scenario_);
}

void SyntheticCamera::SetScenario(SyntheticScenario scenario) {
    scenario_ = std::move(scenario);
    next_ = 0;
    cv::Mat bg;
    if (!backgrounds_.empty()) bg = backgrounds_[std::size_t(std::abs(scenario_.background)) % backgrounds_.size()];
    if (bg.empty()) bg = ProceduralDesk(scenario_.size, std::uint32_t(scenario_.background));
    if (bg.channels() == 1) cv::cvtColor(bg, bg, cv::COLOR_GRAY2BGR);
    // Fill the frame, keeping the desk's aspect, centred.
    double scale = std::max(double(scenario_.size.width) / bg.cols, double(scenario_.size.height) / bg.rows);
    cv::Mat scaled;
    cv::resize(bg, scaled, cv::Size(int(std::ceil(bg.cols * scale)), int(std::ceil(bg.rows * scale))), 0, 0, cv::INTER_AREA);
    cv::Rect crop((scaled.cols - scenario_.size.width) / 2, (scaled.rows - scenario_.size.height) / 2, scenario_.size.width,
                  scenario_.size.height);
    background_ = scaled(crop).clone();
    intrinsics_ = CameraIntrinsics::FromFieldOfView(scenario_.size.width, scenario_.size.height, scenario_.fieldOfViewDeg);
}

cv::Size SyntheticCamera::PictureSize(int picture) const {
    if (picture < 0 || picture >= int(pictures_.size())) return {};
    return pictures_[std::size_t(picture)].levels[0].size();
}

bool SyntheticCamera::Read(CameraFrame& frame) {
    if (!scenario_.loop && next_ >= scenario_.frames) return false;
    int index = int(scenario_.loop && scenario_.frames > 0 ? next_ % scenario_.frames : next_);
    Render(index, frame, truth_);
    frame.index = next_;
    frame.timestamp = double(next_) / scenario_.framesPerSecond;
    ++next_;
    return true;
}

bool SyntheticCamera::PoseAt(const SyntheticCard& card, int frame, SyntheticKey& key) const {
    const auto& keys = card.keys;
    if (keys.empty() || frame < keys.front().frame) return false;
    if (keys.size() == 1) {
        key = keys.front();
        return true;
    }
    if (frame > keys.back().frame) return false;
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame < frame) ++i;
    const SyntheticKey& a = keys[i];
    const SyntheticKey& b = keys[std::min(i + 1, keys.size() - 1)];
    double t = b.frame > a.frame ? double(frame - a.frame) / (b.frame - a.frame) : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    key.frame = frame;
    key.x = Lerp(a.x, b.x, t);
    key.y = Lerp(a.y, b.y, t);
    key.coverage = std::exp(Lerp(std::log(std::max(a.coverage, 1e-4)), std::log(std::max(b.coverage, 1e-4)), t));
    key.tiltDeg = Lerp(a.tiltDeg, b.tiltDeg, t);
    key.tiltAxisDeg = Lerp(a.tiltAxisDeg, b.tiltAxisDeg, t);
    key.rollDeg = Lerp(a.rollDeg, b.rollDeg, t);
    key.occlusion = Lerp(a.occlusion, b.occlusion, t);
    return true;
}

namespace {

struct Placement {
    bool valid = false;
    cv::Matx33d rotation;
    cv::Vec3d position;
    std::array<cv::Point2f, 4> corners;
    cv::Matx33d pictureToImage;  // picture pixel coordinates (level 0) to image pixels
};

Placement Place(const SyntheticKey& key, cv::Size pictureSize, double cardWidth, const CameraIntrinsics& k) {
    Placement p;
    double w = cardWidth, h = cardWidth * pictureSize.height / pictureSize.width;
    double tilt = std::clamp(key.tiltDeg, 0.0, 85.0) * kDeg;
    double area = std::max(key.coverage, 1e-4) * k.width * k.height;
    double z = k.fx * std::sqrt(w * h * std::cos(tilt) / area);
    double u = key.x * k.width, v = key.y * k.height;
    p.position = cv::Vec3d((u - k.cx) / k.fx * z, (v - k.cy) / k.fy * z, z);
    cv::Matx33d roll = Rodrigues(cv::Vec3d(0, 0, key.rollDeg * kDeg));
    cv::Vec3d axis = roll * cv::Vec3d(std::cos(key.tiltAxisDeg * kDeg), std::sin(key.tiltAxisDeg * kDeg), 0);
    p.rotation = Rodrigues(axis * tilt) * roll;
    const cv::Vec3d local[4] = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    for (int i = 0; i < 4; ++i) {
        cv::Vec3d c = p.rotation * local[i] + p.position;
        if (c[2] < 1e-3) return p;
        p.corners[i] = cv::Point2f(float(k.fx * c[0] / c[2] + k.cx), float(k.fy * c[1] / c[2] + k.cy));
    }
    const float pw = float(pictureSize.width), ph = float(pictureSize.height);
    std::vector<cv::Point2f> src = {{-0.5f, -0.5f}, {pw - 0.5f, -0.5f}, {pw - 0.5f, ph - 0.5f}, {-0.5f, ph - 0.5f}};
    std::vector<cv::Point2f> dst(p.corners.begin(), p.corners.end());
    p.pictureToImage = cv::Matx33d(cv::getPerspectiveTransform(src, dst));
    p.valid = true;
    return p;
}

cv::Point2f Apply(const cv::Matx33d& h, cv::Point2d p) {
    cv::Vec3d r = h * cv::Vec3d(p.x, p.y, 1);
    return cv::Point2f(float(r[0] / r[2]), float(r[1] / r[2]));
}

}  // namespace

bool SyntheticCamera::Project(const SyntheticKey& key, cv::Size pictureSize, std::array<cv::Point2f, 4>& corners) const {
    Placement p = Place(key, pictureSize, scenario_.cardWidthMetres, intrinsics_);
    if (p.valid) corners = p.corners;
    return p.valid;
}

void SyntheticCamera::RenderCard(cv::Mat& canvas, const SyntheticCard& card, const SyntheticKey& key,
                                 const SyntheticKey& previous, bool moving, SyntheticTruth& truth, cv::RNG& rng) const {
    if (card.picture < 0 || card.picture >= int(pictures_.size())) return;
    const Picture& pic = pictures_[std::size_t(card.picture)];
    cv::Size size0 = pic.levels[0].size();
    Placement place = Place(key, size0, scenario_.cardWidthMetres, intrinsics_);
    if (!place.valid) return;
    truth.inScene = true;
    truth.corners = place.corners;
    truth.rotation = place.rotation;
    truth.position = place.position;

    std::vector<cv::Point2f> quad(place.corners.begin(), place.corners.end());
    double area = QuadArea(quad);
    std::vector<cv::Point2f> frameRect = {{0, 0}, {float(canvas.cols), 0}, {float(canvas.cols), float(canvas.rows)}, {0, float(canvas.rows)}};
    std::vector<cv::Point2f> inter;
    double inside = area > 0 ? cv::intersectConvexConvex(quad, frameRect, inter) : 0.0;
    truth.coverage = area / (double(canvas.cols) * canvas.rows);
    truth.visibleShare = area > 0 ? std::clamp(inside / area, 0.0, 1.0) * (1.0 - std::clamp(key.occlusion, 0.0, 1.0)) : 0.0;

    cv::Rect bounds = cv::boundingRect(quad);
    double blurLen = 0;
    cv::Point2f motion;
    if (moving) {
        Placement before = Place(previous, size0, scenario_.cardWidthMetres, intrinsics_);
        if (before.valid) {
            cv::Point2f a(0, 0), b(0, 0);
            for (int i = 0; i < 4; ++i) {
                a += place.corners[i] * 0.25f;
                b += before.corners[i] * 0.25f;
            }
            motion = a - b;
            blurLen = std::hypot(motion.x, motion.y) * scenario_.effects.exposure;
        }
    }
    int pad = int(std::ceil(blurLen)) + 3;
    cv::Rect roi = cv::Rect(bounds.x - pad, bounds.y - pad, bounds.width + 2 * pad, bounds.height + 2 * pad) &
                   cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (roi.area() > 0) {
        // The pyramid level just larger than the card on screen keeps the warp free of aliasing.
        double onScreen = 0;
        for (int i = 0; i < 4; ++i) onScreen = std::max(onScreen, double(cv::norm(place.corners[i] - place.corners[(i + 1) % 4])));
        std::size_t level = 0;
        while (level + 1 < pic.levels.size() && pic.levels[level + 1].rows >= onScreen && pic.levels[level + 1].cols >= onScreen * 0.6)
            ++level;
        const cv::Mat& src = pic.levels[level];
        double sx = double(size0.width) / src.cols, sy = double(size0.height) / src.rows;
        cv::Matx33d levelToPicture(sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2, 0, 0, 1);
        cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
        cv::Matx33d h = shift * place.pictureToImage * levelToPicture;
        cv::Mat layer;
        cv::warpPerspective(src, layer, cv::Mat(h), roi.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::Mat mask(roi.size(), CV_8UC1, cv::Scalar(0));
        std::vector<cv::Point> fixed;
        for (const auto& c : quad) fixed.emplace_back(int(std::lround((c.x - roi.x) * 16)), int(std::lround((c.y - roi.y) * 16)));
        cv::fillConvexPoly(mask, fixed, cv::Scalar(255), cv::LINE_AA, 4);
        cv::Mat weight;
        mask.convertTo(weight, CV_32F, 1.0 / 255);
        if (blurLen > 1.0) {
            int len = int(std::ceil(blurLen)) | 1;
            cv::Mat kernel = cv::Mat::zeros(len, len, CV_32F);
            cv::Point2f dir = motion * (1.0f / std::max(1e-3f, float(std::hypot(motion.x, motion.y))));
            cv::Point2f c(len / 2.0f, len / 2.0f);
            cv::line(kernel, c - dir * float(blurLen / 2), c + dir * float(blurLen / 2), cv::Scalar(1), 1, cv::LINE_AA);
            kernel /= std::max(1e-6, cv::sum(kernel)[0]);
            cv::filter2D(layer, layer, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::filter2D(weight, weight, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        }
        cv::Mat target = canvas(roi);
        cv::Mat inverse = 1.0f - weight;
        cv::Mat blended;
        cv::blendLinear(layer, target, weight, inverse, blended);
        blended.copyTo(target);
    }

    // A hand-like blob over one edge, reaching in from outside the card.
    double occ = std::clamp(key.occlusion, 0.0, 0.95);
    if (occ > 0.005) {
        double pw = size0.width, ph = size0.height;
        std::vector<cv::Point2d> region;
        switch (card.occluderSide & 3) {
            case 0: region = {{pw * (1 - occ), -0.4 * ph}, {pw * 1.6, -0.4 * ph}, {pw * 1.6, 1.4 * ph}, {pw * (1 - occ), 1.4 * ph}}; break;
            case 1: region = {{-0.4 * pw, ph * (1 - occ)}, {1.4 * pw, ph * (1 - occ)}, {1.4 * pw, ph * 1.6}, {-0.4 * pw, ph * 1.6}}; break;
            case 2: region = {{-0.6 * pw, -0.4 * ph}, {pw * occ, -0.4 * ph}, {pw * occ, 1.4 * ph}, {-0.6 * pw, 1.4 * ph}}; break;
            default: region = {{-0.4 * pw, -0.6 * ph}, {1.4 * pw, -0.6 * ph}, {1.4 * pw, ph * occ}, {-0.4 * pw, ph * occ}}; break;
        }
        std::vector<cv::Point> poly;
        for (const auto& p : region) {
            cv::Point2f q = Apply(place.pictureToImage, p);
            poly.emplace_back(int(std::lround(q.x * 16)), int(std::lround(q.y * 16)));
        }
        cv::Scalar skin(110 + rng.uniform(-10, 10), 150 + rng.uniform(-10, 10), 205 + rng.uniform(-10, 10));
        cv::fillConvexPoly(canvas, poly, skin, cv::LINE_AA, 4);
    }
}

void SyntheticCamera::Render(int index, CameraFrame& frame, std::vector<SyntheticTruth>& truth) const {
    cv::Mat canvas = background_.clone();
    cv::RNG rng(std::uint64_t(scenario_.seed) * 1000003u + std::uint64_t(index) + 1);
    truth.assign(scenario_.cards.size(), SyntheticTruth{});
    for (std::size_t i = 0; i < scenario_.cards.size(); ++i) {
        const auto& card = scenario_.cards[i];
        truth[i].card = int(i);
        truth[i].picture = card.picture;
        SyntheticKey key, previous;
        if (!PoseAt(card, index, key)) continue;
        bool moving = PoseAt(card, index - 1, previous);
        RenderCard(canvas, card, key, previous, moving, truth[i], rng);
    }

    const SyntheticEffects& fx = scenario_.effects;
    if (fx.lightAmplitude != 0 || fx.lightGradient != 0) {
        double gain = 1.0 + fx.lightAmplitude * std::sin(2 * CV_PI * index / std::max(1.0, fx.lightPeriodFrames));
        cv::Mat row(1, canvas.cols, CV_32F);
        for (int x = 0; x < canvas.cols; ++x) row.at<float>(0, x) = float(gain * (1.0 + fx.lightGradient * (double(x) / canvas.cols - 0.5)));
        cv::Mat gainMap, gain3;
        cv::repeat(row, canvas.rows, 1, gainMap);
        cv::merge(std::vector<cv::Mat>{gainMap, gainMap, gainMap}, gain3);
        cv::Mat f;
        canvas.convertTo(f, CV_32FC3);
        cv::multiply(f, gain3, f);
        f.convertTo(canvas, CV_8UC3);
    }
    if (fx.blurPx > 1.0) {
        int len = int(std::ceil(fx.blurPx)) | 1;
        cv::Mat kernel = cv::Mat::zeros(len, len, CV_32F);
        cv::Point2f dir(float(std::cos(fx.blurAngleDeg * kDeg)), float(std::sin(fx.blurAngleDeg * kDeg)));
        cv::Point2f c(len / 2.0f, len / 2.0f);
        cv::line(kernel, c - dir * float(fx.blurPx / 2), c + dir * float(fx.blurPx / 2), cv::Scalar(1), 1, cv::LINE_AA);
        kernel /= std::max(1e-6, cv::sum(kernel)[0]);
        cv::filter2D(canvas, canvas, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    }
    if (fx.noiseSigma > 0) {
        cv::Mat noise(canvas.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, fx.noiseSigma);
        cv::Mat wide;
        canvas.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(canvas, CV_8UC3);
    }
    frame.image = canvas;
    frame.index = index;
    frame.timestamp = index / scenario_.framesPerSecond;
    frame.intrinsics = intrinsics_;
}

}  // namespace platform
