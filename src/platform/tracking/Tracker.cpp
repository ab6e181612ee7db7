#include "platform/tracking/Tracker.h"

#include <algorithm>
#include <unordered_map>
#include <cmath>
#include <optional>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/tracking/CardPoseSolver.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

constexpr int kLkLevels = 3;
const cv::Size kLkWindow(15, 15);
constexpr int kTrackPoints = 64;
constexpr int kEdgeMargin = 8;  // pixels kept clear of a card's outline when choosing points
constexpr int kMaxCandidates = 5;
constexpr int kMaxCopies = 3;
constexpr int kMaxMatchDistance = 64;  // of 256 bits
constexpr int kRunnerUpMargin = 6;
constexpr double kMinShareInFrameToFind = 0.5;
// Clustering bins: wide enough for a card at 60 degrees, whose patches turn and shrink unevenly.
constexpr int kTurnBins = 8;                  // of 45 degrees
constexpr float kScaleBinsPerOctave = 1.5f;
constexpr int kCentreCells = 6;               // across the frame's longer side

cv::Point2f Map(const cv::Matx33d& h, const cv::Point2f& p) {
    cv::Vec3d r = h * cv::Vec3d(p.x, p.y, 1.0);
    return {float(r[0] / r[2]), float(r[1] / r[2])};
}

CardCorners MapCorners(const cv::Matx33d& h, cv::Size picture) {
    const float w = float(picture.width), ht = float(picture.height);
    return {Map(h, {-0.5f, -0.5f}), Map(h, {w - 0.5f, -0.5f}), Map(h, {w - 0.5f, ht - 0.5f}), Map(h, {-0.5f, ht - 0.5f})};
}

double Cross(cv::Point2f a, cv::Point2f b, cv::Point2f c) { return double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x); }

double QuadArea(const CardCorners& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i) a += double(q[i].x) * q[(i + 1) % 4].y - double(q[(i + 1) % 4].x) * q[i].y;
    return a / 2;
}

double LongestSide(const CardCorners& q) {
    double l = 0;
    for (int i = 0; i < 4; ++i) l = std::max(l, double(cv::norm(q[i] - q[(i + 1) % 4])));
    return l;
}

// Convex, not mirrored, big enough, and not absurdly far outside the frame.
bool QuadIsSane(const CardCorners& q, cv::Size frame, double minArea) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return false;
        if (std::abs(q[i].x) > 4.0 * frame.width + 1000 || std::abs(q[i].y) > 4.0 * frame.height + 1000) return false;
        if (Cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]) <= 0) return false;
    }
    if (QuadArea(q) < minArea) return false;
    for (int i = 0; i < 2; ++i) {
        double a = cv::norm(q[i] - q[i + 1]), b = cv::norm(q[i + 2] - q[(i + 3) % 4]);
        if (a < 1 || b < 1 || a / b > 8 || b / a > 8) return false;
    }
    return true;
}

// Share of the card's outline that lies inside the frame.
double ShareInFrame(const CardCorners& q, cv::Size frame) {
    std::vector<cv::Point2f> quad(q.begin(), q.end()), rect = {{0, 0}, {float(frame.width), 0}, {float(frame.width), float(frame.height)},
                                                              {0, float(frame.height)}};
    std::vector<cv::Point2f> inter;
    double area = std::abs(cv::contourArea(quad));
    return area > 0 ? cv::intersectConvexConvex(quad, rect, inter) / area : 0.0;
}

std::vector<cv::Point> Polygon(const CardCorners& q) {
    std::vector<cv::Point> p;
    for (const auto& c : q) p.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
    return p;
}

bool Inside(const CardCorners& q, cv::Point2f p) {
    for (int i = 0; i < 4; ++i)
        if (Cross(q[i], q[(i + 1) % 4], p) < 0) return false;
    return true;
}

// Scale and turn of the image motion `d` near `at`: how far a keyframe patch has changed shape.
bool Deformed(const cv::Matx33d& d, cv::Point2f at, double maxScale, double maxAngleDeg) {
    cv::Point2f o = Map(d, at), ex = Map(d, at + cv::Point2f(10, 0)) - o, ey = Map(d, at + cv::Point2f(0, 10)) - o;
    cv::Matx22d j(ex.x / 10.0, ey.x / 10.0, ex.y / 10.0, ey.y / 10.0);
    cv::Mat w;
    cv::SVD::compute(cv::Mat(j), w, cv::SVD::NO_UV);
    double s1 = w.at<double>(0), s2 = w.at<double>(1);
    double angle = std::atan2(j(1, 0) - j(0, 1), j(0, 0) + j(1, 1)) * 180.0 / CV_PI;
    return std::abs(angle) > maxAngleDeg || s1 > 1 + maxScale || s2 < 1 - maxScale;
}

// Up to `wanted` of `candidates` (strongest first), spread over a 4 x 4 grid of the picture:
// points bunched in one part of the card leave the homography loose everywhere else.
std::vector<cv::Point2f> Spread(const std::vector<cv::Point2f>& candidates, const cv::Matx33d& imageToPicture, cv::Size picture,
                                int wanted) {
    constexpr int kGrid = 4;
    std::vector<std::vector<cv::Point2f>> cells(kGrid * kGrid);
    for (const auto& p : candidates) {
        cv::Point2f q = Map(imageToPicture, p);
        int cx = std::clamp(int(q.x * kGrid / std::max(1, picture.width)), 0, kGrid - 1);
        int cy = std::clamp(int(q.y * kGrid / std::max(1, picture.height)), 0, kGrid - 1);
        cells[std::size_t(cy * kGrid + cx)].push_back(p);
    }
    std::vector<cv::Point2f> out;
    for (std::size_t round = 0; int(out.size()) < wanted; ++round) {
        bool any = false;
        for (const auto& cell : cells)
            if (round < cell.size() && int(out.size()) < wanted) {
                out.push_back(cell[round]);
                any = true;
            }
        if (!any) break;
    }
    return out;
}

// A feature match: frame point, picture point, how much the patch turned (degrees) and grew
// (log2), and its vote in the 4-D space of turn, scale and card centre (x, y), in bin units.
struct Match {
    cv::Point2f frame, ref;
    float turn = 0, scale = 0;
    cv::Vec4f bins;
};

// The matches of the strongest cluster: a real card's matches agree on its turn, scale and
// centre, clutter's do not. Each match votes for the two nearest bins in every dimension.
std::vector<Match> Cluster(const std::vector<Match>& matches) {
    std::unordered_map<std::uint64_t, int> counts;
    counts.reserve(matches.size() * 16);
    auto key = [](int t, int s, int x, int y) {
        return (std::uint64_t(std::uint16_t(((t % kTurnBins) + kTurnBins) % kTurnBins)) << 48) | (std::uint64_t(std::uint16_t(s)) << 32) |
               (std::uint64_t(std::uint16_t(x)) << 16) | std::uint64_t(std::uint16_t(y));
    };
    std::uint64_t bestKey = 0;
    int best = 0;
    for (const auto& mt : matches) {
        int b[4];
        for (int d = 0; d < 4; ++d) b[d] = int(std::floor(mt.bins[d] - 0.5f));
        for (int c = 0; c < 16; ++c) {
            std::uint64_t k = key(b[0] + (c & 1), b[1] + ((c >> 1) & 1), b[2] + ((c >> 2) & 1), b[3] + ((c >> 3) & 1));
            int n = ++counts[k];
            if (n > best) {
                best = n;
                bestKey = k;
            }
        }
    }
    std::vector<Match> members;
    if (best == 0) return members;
    const int bt = int((bestKey >> 48) & 0xFFFF), bs = int(std::int16_t((bestKey >> 32) & 0xFFFF)),
              bx = int(std::int16_t((bestKey >> 16) & 0xFFFF)), by = int(std::int16_t(bestKey & 0xFFFF));
    for (const auto& mt : matches) {
        int b[4];
        for (int d = 0; d < 4; ++d) b[d] = int(std::floor(mt.bins[d] - 0.5f));
        int t0 = ((b[0] % kTurnBins) + kTurnBins) % kTurnBins, t1 = (t0 + 1) % kTurnBins;
        bool in = (t0 == bt || t1 == bt) && (b[1] == bs || b[1] + 1 == bs) && (b[2] == bx || b[2] + 1 == bx) &&
                  (b[3] == by || b[3] + 1 == by);
        if (in) members.push_back(mt);
    }
    return members;
}

// The plane fits a point set this well or better (RMS, pixels): no curl is looked for.
constexpr double kFlatRmsPx = 1.0;
// A curl is taken when it cuts the plane's error by this share and bends the card this much.
constexpr double kCurlGain = 0.45;
constexpr double kMinCurlDeg = 8;
constexpr std::size_t kMinCurlPoints = 16;
constexpr double kCurlInlierPx = 2.5;

// The least-squares homography through the points of `keep` (a curled card's mean plane, for
// the checks and predictions that assume a flat card); `fallback` when it cannot be fitted.
cv::Matx33d PlaneThrough(const std::vector<cv::Point2f>& ref, const std::vector<cv::Point2f>& img, const std::vector<unsigned char>& keep,
                         const cv::Matx33d& fallback) {
    std::vector<cv::Point2f> r, m;
    for (std::size_t i = 0; i < ref.size(); ++i)
        if (keep[i]) {
            r.push_back(ref[i]);
            m.push_back(img[i]);
        }
    if (r.size() < 4) return fallback;
    cv::Mat hm = cv::findHomography(r, m, 0);
    return hm.empty() ? fallback : cv::Matx33d(hm);
}

constexpr int kCurlCooldownFrames = 10;

struct Curl {
    BentCardFit fit;
    std::vector<unsigned char> inliers;  // of the points given
    int count = 0;
};

// A cylinder curl for a card whose points the homography `h` fits badly, when the curl fits
// them clearly better; empty for a flat card. Points far off the plane are the curl's best
// evidence, so the candidates reach well beyond the homography's own inliers.
std::optional<Curl> FitCurl(const cv::Matx33d& h, const std::vector<cv::Point2f>& refPts, const std::vector<cv::Point2f>& imgPts,
                            const ReferenceTarget& t, const CameraIntrinsics& k, cv::Size frame, const BentCardFit* previous,
                            bool& searched) {
    searched = false;
    if (refPts.size() != imgPts.size() || refPts.size() < kMinCurlPoints) return std::nullopt;
    const double reach = std::max(4.0, 0.08 * LongestSide(MapCorners(h, t.pictureSize)));
    std::vector<double> planeError(refPts.size());
    std::vector<cv::Point2f> ref, img;
    double sumSq = 0;
    for (std::size_t i = 0; i < refPts.size(); ++i) {
        planeError[i] = cv::norm(Map(h, refPts[i]) - imgPts[i]);
        if (!(planeError[i] < reach)) continue;
        ref.push_back(refPts[i]);
        img.push_back(imgPts[i]);
        sumSq += planeError[i] * planeError[i];
    }
    if (ref.size() < kMinCurlPoints || !(std::sqrt(sumSq / double(ref.size())) > kFlatRmsPx)) return std::nullopt;
    searched = true;
    auto fit = FitBentCard(ref, img, t.pictureSize, k, t.physicalWidth, t.physicalHeight, previous);
    if (!fit) return std::nullopt;
    // Once more on the points the curl explains: flow that slipped off its patch drops out.
    Curl curl;
    for (int round = 0; round < 2; ++round) {
        curl.inliers.assign(refPts.size(), 0);
        curl.count = 0;
        ref.clear();
        img.clear();
        double planeSq = 0;
        for (std::size_t i = 0; i < refPts.size(); ++i) {
            cv::Point2f q;
            if (!ProjectOnCurl(*fit, refPts[i], t.pictureSize, k, t.physicalWidth, t.physicalHeight, q)) continue;
            if (!(cv::norm(q - imgPts[i]) < kCurlInlierPx)) continue;
            curl.inliers[i] = 1;
            ++curl.count;
            ref.push_back(refPts[i]);
            img.push_back(imgPts[i]);
            planeSq += planeError[i] * planeError[i];
        }
        if (ref.size() < kMinCurlPoints) return std::nullopt;
        if (round == 0) {
            auto again = FitBentCard(ref, img, t.pictureSize, k, t.physicalWidth, t.physicalHeight, &*fit);
            if (!again) return std::nullopt;
            fit = again;
            continue;
        }
        const double planeRms = std::sqrt(planeSq / double(ref.size()));
        if (!(fit->rmsPx < kCurlGain * planeRms) || std::abs(fit->bendDeg) < kMinCurlDeg) return std::nullopt;
    }
    if (!QuadIsSane(fit->corners, frame, 16)) return std::nullopt;
    curl.fit = *fit;
    return curl;
}

// A curl for the card's points when it needs one. A card whose points fitted no curl lately is
// most likely flat with noisy points: the full search is costly, so it waits a while.
std::optional<Curl> TryCurl(const std::optional<BentCardFit>& current, int& cooldown, const cv::Matx33d& h,
                            const std::vector<cv::Point2f>& ref, const std::vector<cv::Point2f>& img, const ReferenceTarget& t,
                            const CameraIntrinsics& k, cv::Size frame) {
    if (!current && cooldown > 0) {
        --cooldown;
        return std::nullopt;
    }
    bool searched = false;
    auto curl = FitCurl(h, ref, img, t, k, frame, current ? &*current : nullptr, searched);
    if (!curl && searched) cooldown = kCurlCooldownFrames;
    return curl;
}

}  // namespace

struct Tracker::Instance {
    std::uint64_t id = 0;
    int target = -1;
    cv::Matx33d h = cv::Matx33d::eye();  // picture pixels to image pixels, this frame
    cv::Matx33d previousH = cv::Matx33d::eye();
    bool hasPrevious = false;
    std::vector<cv::Point2f> refPts;     // picture pixels of the tracked points
    std::vector<cv::Point2f> keyPts;     // the same points in the keyframe
    std::shared_ptr<std::vector<cv::Mat>> keyPyr;
    cv::Matx33d keyH = cv::Matx33d::eye();
    int misses = 0, framesTracked = 0, sinceRefine = 0;
    int refineCooldown = 0;              // frames to wait after a failed re-alignment
    int rekeyCooldown = 0;               // frames to wait after re-keying a thinned-out card
    double shareAtRefine = 1;            // share of the card in the frame at the last re-alignment
    CardCorners filtered{};
    CardPose pose;
    std::optional<BentCardFit> curl;     // this frame's curl, when the card does not lie flat
    int curlCooldown = 0;                // frames before a card that fitted no curl is tried again
    std::array<OneEuroFilter, 8> filters;
};

struct Tracker::FrameContext {
    const CameraFrame* frame = nullptr;
    cv::Mat grey;
    CameraIntrinsics intrinsics;
    std::vector<cv::Mat> pyr;
    bool pyrBuilt = false;
    std::shared_ptr<std::vector<cv::Mat>> keyPyr;

    const std::vector<cv::Mat>& Pyramid() {
        if (!pyrBuilt) {
            cv::buildOpticalFlowPyramid(grey, pyr, kLkWindow, kLkLevels, false);
            pyrBuilt = true;
        }
        return pyr;
    }
    // This frame as a keyframe (with derivatives), shared by every instance that re-keys on it.
    std::shared_ptr<std::vector<cv::Mat>> KeyPyramid() {
        if (!keyPyr) {
            keyPyr = std::make_shared<std::vector<cv::Mat>>();
            cv::buildOpticalFlowPyramid(grey, *keyPyr, kLkWindow, kLkLevels, true);
        }
        return keyPyr;
    }
};

Tracker::Tracker(TrackerOptions options) : options_(options), lens_(options.lens) {
    // Six levels 1.3 apart cover cards from a fifth of the frame's height to all of it; a low
    // FAST threshold keeps corners in blurred and dim frames.
    orb_ = cv::ORB::create(options_.frameFeatures, 1.3f, 6, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

Tracker::~Tracker() = default;

void Tracker::SetDatabase(std::shared_ptr<const ReferenceDatabase> database) {
    database_ = std::move(database);
    instances_.clear();
    picturePyramids_.assign(database_ ? database_->Targets().size() : 0, {});
}

void Tracker::Reset() { instances_.clear(); }

void Tracker::ForgetLens() {
    knownLenses_.clear();
    StartLens();
}

void Tracker::SetKnownLenses(std::vector<KnownLens> lenses) {
    knownLenses_.clear();
    for (const auto& lens : lenses) {
        auto [shortest, longest] = FocalRange(lens.frameSize.width);
        if (lens.focalPx >= shortest && lens.focalPx <= longest) knownLenses_.push_back(lens);
    }
    StartLens();
}

std::pair<double, double> Tracker::FocalRange(int frameWidth) const {
    auto focal = [&](double fovDeg) { return 0.5 * frameWidth / std::tan(0.5 * fovDeg * CV_PI / 180.0); };
    return {focal(options_.maxFieldOfViewDeg), focal(options_.minFieldOfViewDeg)};
}

void Tracker::StartLens() {
    lens_.Reset();
    measured_ = false;
    focalEstimate_ = 0;
    for (const auto& lens : knownLenses_)
        if (lens.frameSize == frameSize_) focalEstimate_ = lens.focalPx;
}

const std::vector<cv::Mat>& Tracker::PicturePyramid(int target) {
    auto& levels = picturePyramids_[std::size_t(target)];
    if (levels.empty()) {
        cv::Mat level = ToGrey(database_->Targets()[std::size_t(target)].picture);
        levels.push_back(level);
        while (level.rows > 24 && level.cols > 24) {
            cv::Mat next;
            cv::resize(level, next, cv::Size((level.cols + 1) / 2, (level.rows + 1) / 2), 0, 0, cv::INTER_AREA);
            levels.push_back(next);
            level = next;
        }
    }
    return levels;
}

double Tracker::Appearance(const Instance& inst, FrameContext& ctx, const cv::Matx33d& h) const {
    const ReferenceTarget& t = database_->Targets()[std::size_t(inst.target)];
    const cv::Mat& thumb = t.thumbnail;
    if (thumb.empty()) return 0;
    CardCorners q = MapCorners(h, t.pictureSize);
    double onScreen = LongestSide(q);
    const auto& pyr = ctx.Pyramid();
    int level = 0;
    while (level < kLkLevels && onScreen / double(1 << (level + 1)) >= 1.5 * thumb.rows) ++level;
    double sx = double(t.pictureSize.width) / thumb.cols, sy = double(t.pictureSize.height) / thumb.rows;
    cv::Matx33d thumbToPicture(sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2, 0, 0, 1);
    double f = 1.0 / (1 << level);
    cv::Matx33d imageToLevel(f, 0, 0.5 * f - 0.5, 0, f, 0.5 * f - 0.5, 0, 0, 1);
    cv::Matx33d m = imageToLevel * h * thumbToPicture;
    cv::Mat warped;
    cv::warpPerspective(pyr[std::size_t(level)], warped, cv::Mat(m), thumb.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::GaussianBlur(warped, warped, {3, 3}, 0.8);
    return AppearanceScore(thumb, warped, t.distinctCells);
}

bool Tracker::Refine(Instance& inst, FrameContext& ctx, const cv::Matx33d& estimate) {
    // Draws the picture where the estimate puts it and aligns that drawing with the frame: the
    // points then carry exact picture coordinates, which removes drift and detection error.
    const ReferenceTarget& t = database_->Targets()[std::size_t(inst.target)];
    const cv::Size frameSize = ctx.grey.size();
    CardCorners q = MapCorners(estimate, t.pictureSize);
    double onScreen = LongestSide(q);
    const auto& levels = PicturePyramid(inst.target);
    std::size_t level = 0;
    while (level + 1 < levels.size() && std::max(levels[level + 1].rows, levels[level + 1].cols) >= onScreen) ++level;
    const cv::Mat& src = levels[level];
    double sx = double(t.pictureSize.width) / src.cols, sy = double(t.pictureSize.height) / src.rows;
    cv::Matx33d levelToPicture(sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2, 0, 0, 1);
    std::vector<cv::Point> poly = Polygon(q);
    cv::Rect roi = cv::boundingRect(poly);
    // Room around the estimate for the card's true outline.
    const int margin = std::max(4, int(0.1 * onScreen));
    roi = cv::Rect(roi.x - margin, roi.y - margin, roi.width + 2 * margin, roi.height + 2 * margin) &
          cv::Rect(0, 0, frameSize.width, frameSize.height);
    if (roi.width < 16 || roi.height < 16) return false;

    // Everything happens in the card's box: the drawing and the frame cut to the same size.
    cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
    cv::Mat synth;
    cv::warpPerspective(src, synth, cv::Mat(shift * estimate * levelToPicture), roi.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_8UC1);
    for (auto& p : poly) p -= roi.tl();
    cv::fillConvexPoly(mask, poly, cv::Scalar(255));
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, {2 * kEdgeMargin + 1, 2 * kEdgeMargin + 1}));
    cv::Mat frameCut = ctx.grey(roi);
    cv::Scalar mf, sf, ms, ss;
    cv::meanStdDev(frameCut, mf, sf, mask);
    cv::meanStdDev(synth, ms, ss, mask);
    if (ss[0] < 1 || sf[0] < 1) return false;
    // Same brightness and contrast as the frame, so that the flow sees shape, not light.
    synth.convertTo(synth, CV_8U, sf[0] / ss[0], mf[0] - ms[0] * sf[0] / ss[0]);

    std::vector<cv::Point2f> pts;
    double minDistance = std::clamp(onScreen / 25.0, 4.0, 12.0);
    cv::goodFeaturesToTrack(synth, pts, kTrackPoints * 4, 0.005, minDistance, mask, 5);
    {
        cv::Matx33d toPicture = (shift * estimate).inv();
        pts = Spread(pts, toPicture, t.pictureSize, kTrackPoints);
    }
    if (pts.size() < 12) return false;

    // As many levels as the cut-out allows: the flow fails on levels smaller than its window.
    int depth = 1;
    while (depth < kLkLevels && (std::min(roi.width, roi.height) >> (depth + 1)) >= 40) ++depth;
    std::vector<cv::Mat> synthPyr, framePyr;
    cv::buildOpticalFlowPyramid(synth, synthPyr, kLkWindow, depth, true);
    cv::buildOpticalFlowPyramid(frameCut, framePyr, kLkWindow, depth, false);
    std::vector<cv::Point2f> cur = pts;
    std::vector<unsigned char> status;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(synthPyr, framePyr, pts, cur, status, err, kLkWindow, depth,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.02),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    const cv::Point2f offset(float(roi.x), float(roi.y));
    for (auto& p : pts) p += offset;
    for (auto& p : cur) p += offset;
    cv::Matx33d inverse = estimate.inv();
    std::vector<cv::Point2f> ref, img;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!status[i]) continue;
        const auto& c = cur[i];
        if (c.x < 0 || c.y < 0 || c.x > frameSize.width - 1 || c.y > frameSize.height - 1) continue;
        ref.push_back(Map(inverse, pts[i]));
        img.push_back(c);
    }
    if (ref.size() < 12) return false;
    std::vector<unsigned char> inl;
    cv::Mat hm = cv::findHomography(ref, img, cv::RANSAC, 2.0, inl, 500, 0.995);
    if (hm.empty()) return false;
    cv::Matx33d h(hm);
    int inliers = int(std::count(inl.begin(), inl.end(), 1));
    auto curl = TryCurl(inst.curl, inst.curlCooldown, h, ref, img, t, ctx.intrinsics, frameSize);
    if (curl) {
        inl = curl->inliers;
        inliers = curl->count;
        h = PlaneThrough(ref, img, inl, h);
    }
    if (inliers < std::max(12, int(ref.size() / 2))) return false;
    CardCorners nq = MapCorners(h, t.pictureSize);
    // A large correction is taken only when the card then looks more like its picture.
    double moved = 0;
    for (int i = 0; i < 4; ++i) moved = std::max(moved, double(cv::norm(nq[i] - q[i])));
    if (moved > 0.25 * onScreen) return false;  // the alignment ran off
    // A curl that explains the points is its own confirmation: no homography looks like it.
    if (!curl && moved > 3.0 && Appearance(inst, ctx, h) + 0.05 < Appearance(inst, ctx, estimate)) return false;
    inst.h = h;
    inst.refPts.clear();
    inst.keyPts.clear();
    for (std::size_t i = 0; i < ref.size(); ++i)
        if (inl[i]) {
            inst.refPts.push_back(ref[i]);
            inst.keyPts.push_back(img[i]);
        }
    inst.curl = curl ? std::optional<BentCardFit>(curl->fit) : std::nullopt;
    inst.keyPyr = ctx.KeyPyramid();
    inst.keyH = h;
    inst.sinceRefine = 0;
    inst.shareAtRefine = ShareInFrame(nq, frameSize);
    return true;
}

bool Tracker::Follow(Instance& inst, FrameContext& ctx) {
    const ReferenceTarget& t = database_->Targets()[std::size_t(inst.target)];
    const cv::Size frameSize = ctx.grey.size();
    if (inst.refPts.size() < 8 || !inst.keyPyr) return false;

    cv::Matx33d predicted = inst.h;
    if (inst.hasPrevious && inst.misses == 0) {
        cv::Matx33d motion = inst.h * inst.previousH.inv();
        cv::Matx33d guess = motion * inst.h;
        if (QuadIsSane(MapCorners(guess, t.pictureSize), frameSize, 16)) predicted = guess;
    }
    std::vector<cv::Point2f> cur(inst.refPts.size());
    for (std::size_t i = 0; i < cur.size(); ++i) cur[i] = Map(predicted, inst.refPts[i]);
    std::vector<unsigned char> status;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(*inst.keyPyr, ctx.Pyramid(), inst.keyPts, cur, status, err, kLkWindow, kLkLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    // Where cards overlap, one hides the other and its points move with the card on top:
    // points there are left out while enough others remain.
    std::vector<CardCorners> others;
    for (const auto& other : instances_)
        if (other.get() != &inst) others.push_back(MapCorners(other->h, database_->Targets()[std::size_t(other->target)].pictureSize));
    std::vector<cv::Point2f> ref, img, key;
    std::vector<char> overlapped;
    for (std::size_t i = 0; i < cur.size(); ++i) {
        if (!status[i]) continue;
        const auto& c = cur[i];
        if (c.x < 0 || c.y < 0 || c.x > frameSize.width - 1 || c.y > frameSize.height - 1) continue;
        bool under = false;
        for (const auto& q : others) under = under || Inside(q, c);
        ref.push_back(inst.refPts[i]);
        img.push_back(c);
        key.push_back(inst.keyPts[i]);
        overlapped.push_back(under);
    }
    if (std::count(overlapped.begin(), overlapped.end(), 0) >= 16) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < ref.size(); ++i)
            if (!overlapped[i]) {
                ref[k] = ref[i];
                img[k] = img[i];
                key[k] = key[i];
                ++k;
            }
        ref.resize(k);
        img.resize(k);
        key.resize(k);
    }
    if (ref.size() < 8) return false;
    std::vector<unsigned char> inl;
    cv::Mat hm = cv::findHomography(ref, img, cv::RANSAC, 3.0, inl, 300, 0.995);
    if (hm.empty()) return false;
    cv::Matx33d h(hm);
    int inliers = int(std::count(inl.begin(), inl.end(), 1));
    auto curl = TryCurl(inst.curl, inst.curlCooldown, h, ref, img, t, ctx.intrinsics, frameSize);
    if (curl) {
        inl = curl->inliers;
        inliers = curl->count;
        h = PlaneThrough(ref, img, inl, h);
    }
    if (inliers < std::max(8, int(0.3 * inst.refPts.size()))) return false;
    CardCorners q = MapCorners(h, t.pictureSize);
    double frameArea = double(frameSize.area());
    if (!QuadIsSane(q, frameSize, 0.3 * options_.minCoverage * frameArea)) return false;
    if (Appearance(inst, ctx, h) < options_.minTrackAppearance) return false;
    // A fit that most points disagree with is often skewed (the motion changed and only some
    // points found their way): it stands only when the picture, aligned from it, confirms it.
    if (2 * inliers < int(ref.size())) {
        const cv::Matx33d before = inst.h;
        if (!Refine(inst, ctx, h)) return false;
        inst.previousH = before;
        inst.hasPrevious = true;
        if (inst.refineCooldown > 0) --inst.refineCooldown;
        if (inst.rekeyCooldown > 0) --inst.rekeyCooldown;
        return true;
    }

    inst.previousH = inst.h;
    inst.hasPrevious = true;
    inst.h = h;
    std::vector<cv::Point2f> keepRef, keepKey, keepImg;
    for (std::size_t i = 0; i < ref.size(); ++i)
        if (inl[i]) {
            keepRef.push_back(ref[i]);
            keepKey.push_back(key[i]);
            keepImg.push_back(img[i]);
        }
    inst.refPts = std::move(keepRef);
    inst.keyPts = std::move(keepKey);
    inst.curl = curl ? std::optional<BentCardFit>(curl->fit) : std::nullopt;

    ++inst.sinceRefine;
    if (inst.refineCooldown > 0) --inst.refineCooldown;
    if (inst.rekeyCooldown > 0) --inst.rekeyCooldown;
    bool thin = int(inst.refPts.size()) < kTrackPoints / 2;
    // More of the card came into view since its points were last chosen: choose again.
    bool grown = ShareInFrame(q, frameSize) > inst.shareAtRefine + 0.15;
    bool refined = false;
    if (inst.refineCooldown == 0 && (thin || grown ||
                                     (inst.sinceRefine >= options_.refineInterval && (ctx.frame->index + std::int64_t(inst.id)) % 2 == 0))) {
        refined = Refine(inst, ctx, h);
        if (!refined) inst.refineCooldown = 6;
    }
    if (!refined) {
        cv::Point2f centre = Map(inst.keyH, {t.pictureSize.width / 2.0f, t.pictureSize.height / 2.0f});
        bool deformed = Deformed(h * inst.keyH.inv(), centre, 0.15, 10.0);
        if (!refined && (deformed || (thin && inst.rekeyCooldown == 0))) {
            // The keyframe patches no longer look like the card: this frame becomes the keyframe.
            inst.keyPts = keepImg;
            inst.keyPyr = ctx.KeyPyramid();
            inst.keyH = h;
            if (thin) {
                AddFramePoints(inst, ctx, q);
                inst.rekeyCooldown = 5;
            }
        }
    }
    return true;
}

void Tracker::AddFramePoints(Instance& inst, FrameContext& ctx, const CardCorners& quad) {
    // New points from the current (key) frame, away from those already followed.
    int wanted = kTrackPoints - int(inst.keyPts.size());
    if (wanted <= 0) return;
    std::vector<cv::Point> poly = Polygon(quad);
    cv::Rect roi = cv::boundingRect(poly) & cv::Rect(0, 0, ctx.grey.cols, ctx.grey.rows);
    if (roi.width < 8 || roi.height < 8) return;
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_8UC1);
    for (auto& p : poly) p -= roi.tl();
    cv::fillConvexPoly(mask, poly, cv::Scalar(255));
    // A patch on the card's edge is half desk, and the desk does not move with the card.
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, {2 * kEdgeMargin + 1, 2 * kEdgeMargin + 1}));
    for (const auto& p : inst.keyPts) cv::circle(mask, cv::Point(p) - roi.tl(), 6, cv::Scalar(0), cv::FILLED);
    std::vector<cv::Point2f> pts;
    cv::goodFeaturesToTrack(ctx.grey(roi), pts, wanted * 4, 0.005, 6, mask, 5);
    for (auto& p : pts) p += cv::Point2f(float(roi.x), float(roi.y));
    cv::Matx33d inverse = inst.h.inv();
    pts = Spread(pts, inverse, database_->Targets()[std::size_t(inst.target)].pictureSize, wanted);
    for (auto p : pts) {
        inst.refPts.push_back(Map(inverse, p));
        inst.keyPts.push_back(p);
    }
}

bool Tracker::Publish(Instance& inst, const FrameContext& ctx, bool first) {
    const ReferenceTarget& t = database_->Targets()[std::size_t(inst.target)];
    CardCorners raw = MapCorners(inst.h, t.pictureSize);
    const std::optional<BentCardFit>& bent = inst.curl;
    if (bent) raw = bent->corners;
    double ts = ctx.frame->timestamp;
    for (int i = 0; i < 4; ++i) {
        inst.filtered[std::size_t(i)].x = float(inst.filters[std::size_t(2 * i)].Filter(raw[std::size_t(i)].x, ts));
        inst.filtered[std::size_t(i)].y = float(inst.filters[std::size_t(2 * i + 1)].Filter(raw[std::size_t(i)].y, ts));
    }
    if (bent) {
        // The curl's own pose is that of the card's middle; a curled card's corners tell nothing
        // about the lens.
        inst.pose = bent->pose;
        return true;
    }
    // A card found is posed under the lens that fits it best. While it moves, the filtered
    // corners lag and fit no lens exactly, so it stays with the camera's lens (measured, once
    // known) as long as the pose check passes under it.
    std::optional<LensPose> fit;
    if (!first) {
        if (auto pose = SolveCardPose(inst.filtered, ctx.intrinsics, t.physicalWidth, t.physicalHeight))
            fit = LensPose{*pose, ctx.intrinsics.fx, 0};
    }
    if (!fit) fit = SolveCardPoseAnyLens(inst.filtered, ctx.intrinsics, t.physicalWidth, t.physicalHeight,
                                         options_.minFieldOfViewDeg, options_.maxFieldOfViewDeg);
    if (!fit) return false;
    inst.pose = fit->pose;
    // The unfiltered corners keep the card's true shape while it moves (the filter lags).
    AddLensView(raw, ctx.intrinsics, t.physicalWidth, t.physicalHeight);
    return true;
}

void Tracker::AddLensView(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                          double height) {
    // A card seen squarely adds next to nothing: the estimator weighs each view by what it fixes.
    if (!lens_.AddView(corners, intrinsics, width, height)) return;
    auto focal = lens_.Estimate();
    if (!focal) return;
    auto [shortest, longest] = FocalRange(frameSize_.width);
    if (!(*focal >= shortest && *focal <= longest)) return;
    focalEstimate_ = *focal;
    measured_ = true;
}

TrackingEvent Tracker::MakeEvent(TrackingEventType type, const Instance& inst, const FrameContext& ctx) const {
    TrackingEvent e;
    e.type = type;
    e.instanceId = inst.id;
    e.target = inst.target;
    e.targetName = database_->Targets()[std::size_t(inst.target)].name;
    e.corners = inst.filtered;
    e.pose = inst.pose;
    e.frameIndex = ctx.frame->index;
    e.timestamp = ctx.frame->timestamp;
    return e;
}

void Tracker::Detect(FrameContext& ctx, std::vector<TrackingEvent>& events, TrackingFrameStats& stats) {
    const cv::Size frameSize = ctx.grey.size();
    const double frameArea = double(frameSize.area());
    cv::Mat mask(frameSize, CV_8UC1, cv::Scalar(255));
    for (const auto& inst : instances_) {
        CardCorners q = MapCorners(inst->h, database_->Targets()[std::size_t(inst->target)].pictureSize);
        cv::fillConvexPoly(mask, Polygon(q), cv::Scalar(0));
    }
    std::vector<cv::KeyPoint> kps;
    cv::Mat desc;
    auto t0 = Clock::now();
    orb_->detectAndCompute(ctx.grey, mask, kps, desc);
    auto t1 = Clock::now();
    stats.featuresMs = Ms(t0, t1);
    stats.features = int(kps.size());
    if (kps.empty()) return;

    const auto& db = *database_;
    const int targetCount = int(db.Targets().size());
    std::vector<std::vector<Match>> byTarget(static_cast<std::size_t>(targetCount));
    const float cell = float(std::max(48, std::max(frameSize.width, frameSize.height) / kCentreCells));
    BinaryIndex::Match m[4];
    for (int i = 0; i < desc.rows; ++i) {
        db.Index().Query(desc.ptr(i), kMaxMatchDistance, m, 4);
        if (m[0].index < 0) continue;
        // No ratio test: at a steep tilt a true match is rarely much closer than a look-alike
        // on another card. The nearest, and the nearest of another card when it is almost as
        // close, both vote; the clustering below sorts them out.
        int votes[2] = {m[0].index, -1};
        for (int k = 1; k < 4; ++k) {
            if (m[k].index < 0) break;
            if (db.Owner(m[k].index) != db.Owner(m[0].index)) {
                if (m[k].distance <= m[0].distance + kRunnerUpMargin) votes[1] = m[k].index;
                break;
            }
        }
        const cv::KeyPoint& kp = kps[std::size_t(i)];
        for (int v : votes) {
            if (v < 0) continue;
            int owner = db.Owner(v);
            const cv::Vec2f& shape = db.Shape(v);
            Match mt;
            mt.frame = kp.pt;
            mt.ref = db.Point(v);
            mt.turn = kp.angle - shape[0];
            if (mt.turn < 0) mt.turn += 360.f;
            mt.scale = float(std::log2(std::max(1e-3f, kp.size) / std::max(1e-3f, shape[1])));
            // Where this match puts the card's centre: turn and scale the offset from the patch.
            const cv::Size ps = db.Targets()[std::size_t(owner)].pictureSize;
            cv::Point2f offset(ps.width / 2.0f - mt.ref.x, ps.height / 2.0f - mt.ref.y);
            float a = mt.turn * float(CV_PI / 180.0), f = std::exp2(mt.scale);
            cv::Point2f centre = kp.pt + f * cv::Point2f(std::cos(a) * offset.x - std::sin(a) * offset.y,
                                                         std::sin(a) * offset.x + std::cos(a) * offset.y);
            mt.bins = cv::Vec4f(mt.turn * kTurnBins / 360.f, (mt.scale + 6.f) * kScaleBinsPerOctave, centre.x / cell + 2.f,
                                centre.y / cell + 2.f);
            byTarget[std::size_t(owner)].push_back(mt);
        }
    }
    std::vector<std::vector<Match>> groups(static_cast<std::size_t>(targetCount));
    std::vector<int> order;
    for (int t = 0; t < targetCount; ++t) {
        if (int(byTarget[std::size_t(t)].size()) < options_.minVotes) continue;
        groups[std::size_t(t)] = Cluster(byTarget[std::size_t(t)]);
        if (int(groups[std::size_t(t)].size()) >= options_.minVotes) order.push_back(t);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return groups[std::size_t(a)].size() > groups[std::size_t(b)].size(); });
    if (order.size() > std::size_t(kMaxCandidates)) order.resize(kMaxCandidates);
    stats.candidates = int(order.size());
    auto t2 = Clock::now();
    stats.matchMs = Ms(t1, t2);
    struct Done {
        TrackingFrameStats& s;
        Clock::time_point from;
        ~Done() { s.verifyMs = Ms(from, Clock::now()); }
    } done{stats, t2};

    for (int target : order) {
        auto& all = byTarget[std::size_t(target)];
        std::vector<Match> matches = std::move(groups[std::size_t(target)]);
        const ReferenceTarget& t = db.Targets()[std::size_t(target)];
        for (int copy = 0; copy < kMaxCopies && int(instances_.size()) < options_.maxInstances; ++copy) {
            if (copy > 0) matches = Cluster(all);  // another copy lies elsewhere
            if (int(matches.size()) < options_.minVotes) break;
            std::vector<cv::Point2f> ref, img;
            for (const auto& mt : matches) {
                ref.push_back(mt.ref);
                img.push_back(mt.frame);
            }
            // PROSAC-style sampling (RHO): a candidate made of clutter costs plain RANSAC all its
            // 500 rounds, which made a third of a detection.
            std::vector<unsigned char> inl;
            cv::Mat hm = cv::findHomography(ref, img, options_.quickCandidateFit ? cv::RHO : cv::RANSAC, 5.0, inl, 500, 0.995);
            if (hm.empty()) break;
            int inliers = int(std::count(inl.begin(), inl.end(), 1));
            if (inliers < options_.minInliers) break;
            cv::Matx33d h(hm);
            CardCorners q = MapCorners(h, t.pictureSize);
            if (!QuadIsSane(q, frameSize, options_.minCoverage * frameArea)) break;
            if (!SolveCardPoseAnyLens(q, ctx.intrinsics, t.physicalWidth, t.physicalHeight, options_.minFieldOfViewDeg,
                                      options_.maxFieldOfViewDeg))
                break;

            // Two cards cannot lie in one place: a candidate over a card already tracked (this one
            // or another) is that card seen again, or a look-alike of it.
            cv::Point2f centre = Map(h, {t.pictureSize.width / 2.0f, t.pictureSize.height / 2.0f});
            bool duplicate = false;
            for (const auto& other : instances_) {
                const cv::Size otherSize = db.Targets()[std::size_t(other->target)].pictureSize;
                CardCorners oq = MapCorners(other->h, otherSize);
                cv::Point2f oc = Map(other->h, {otherSize.width / 2.0f, otherSize.height / 2.0f});
                if (Inside(oq, centre) || Inside(q, oc)) duplicate = true;
            }

            auto inst = std::make_unique<Instance>();
            inst->target = target;
            inst->h = h;
            bool accepted = false;
            if (!duplicate && Appearance(*inst, ctx, h) >= 0.7 * options_.minAppearance) {
                bool refined = Refine(*inst, ctx, h);
                // Features of a blurred or steep card can leave the first estimate far off; a
                // second alignment from the first one's result settles it.
                if (refined) {
                    CardCorners before = MapCorners(h, t.pictureSize), after = MapCorners(inst->h, t.pictureSize);
                    double moved = 0;
                    for (int i = 0; i < 4; ++i) moved = std::max(moved, double(cv::norm(after[i] - before[i])));
                    if (moved > 2.0) Refine(*inst, ctx, inst->h);
                }
                if (!refined) {
                    // Seed the flow from the frame itself when the picture could not be aligned.
                    inst->keyPyr = ctx.KeyPyramid();
                    inst->keyH = h;
                    AddFramePoints(*inst, ctx, q);
                }
                // A card mostly outside the frame is left until more of it shows: the corners of
                // the part not seen would be guesses, and guesses stick.
                accepted = inst->refPts.size() >= 8 && Appearance(*inst, ctx, inst->h) >= options_.minAppearance &&
                           ShareInFrame(MapCorners(inst->h, t.pictureSize), frameSize) >= kMinShareInFrameToFind;
            }
            // Whatever the outcome, matches on this quad are spent: the next round looks for a copy.
            CardCorners spent = MapCorners(inst->h, t.pictureSize);
            std::vector<Match> rest;
            for (const auto& mt : all)
                if (!Inside(spent, mt.frame)) rest.push_back(mt);
            all.swap(rest);
            if (!accepted) {
                if (duplicate) continue;
                break;
            }
            inst->id = nextId_++;
            inst->framesTracked = 1;
            for (auto& f : inst->filters) f = OneEuroFilter(options_.filter);
            if (!Publish(*inst, ctx, true)) break;  // a card is never reported without a pose
            events.push_back(MakeEvent(TrackingEventType::Found, *inst, ctx));
            instances_.push_back(std::move(inst));
        }
    }
}

TrackerResult Tracker::Process(const CameraFrame& frame) {
    auto start = Clock::now();
    TrackerResult result;
    result.stats.frameIndex = frame.index;
    if (!database_ || frame.image.empty() || frame.image.depth() != CV_8U) return result;
    FrameContext ctx;
    ctx.frame = &frame;
    ctx.grey = ToGrey(frame.image);
    ctx.intrinsics = frame.intrinsics.IsValid() && frame.intrinsics.width == ctx.grey.cols
                         ? frame.intrinsics
                         : CameraIntrinsics::FromFieldOfView(ctx.grey.cols, ctx.grey.rows, options_.defaultFieldOfViewDeg);

    if (ctx.grey.size() != frameSize_) {
        // Keyframes of another size cannot be followed into this one, nor does the lens carry over.
        for (const auto& inst : instances_) result.events.push_back(MakeEvent(TrackingEventType::Lost, *inst, ctx));
        instances_.clear();
        frameSize_ = ctx.grey.size();
        StartLens();
    }
    if (focalEstimate_ > 0) ctx.intrinsics.fx = ctx.intrinsics.fy = focalEstimate_;
    result.stats.focalPx = ctx.intrinsics.fx;

    for (auto it = instances_.begin(); it != instances_.end();) {
        Instance& inst = **it;
        if (Follow(inst, ctx)) {
            inst.misses = 0;
            ++inst.framesTracked;
            Publish(inst, ctx, false);
            result.events.push_back(MakeEvent(TrackingEventType::Updated, inst, ctx));
            ++it;
        } else if (++inst.misses >= options_.lostAfterMisses) {
            result.events.push_back(MakeEvent(TrackingEventType::Lost, inst, ctx));
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
    auto tracked = Clock::now();
    result.stats.trackMs = Ms(start, tracked);

    ++framesSinceDetection_;
    bool room = int(instances_.size()) < options_.maxInstances;
    bool due = instances_.empty() || framesSinceDetection_ >= options_.detectionInterval ||
               result.stats.trackMs + detectCostMs_ <= options_.frameBudgetMs;
    if (room && due && !database_->Targets().empty()) {
        Detect(ctx, result.events, result.stats);
        auto detected = Clock::now();
        result.stats.detectionRan = true;
        result.stats.detectMs = Ms(tracked, detected);
        detectCostMs_ = 0.8 * detectCostMs_ + 0.2 * result.stats.detectMs;
        framesSinceDetection_ = 0;
    }
    result.stats.tracked = int(instances_.size());
    result.stats.totalMs = Ms(start, Clock::now());
    return result;
}

std::vector<TrackedInstance> Tracker::Instances() const {
    std::vector<TrackedInstance> out;
    for (const auto& inst : instances_) {
        TrackedInstance ti;
        ti.id = inst->id;
        ti.target = inst->target;
        ti.targetName = database_->Targets()[std::size_t(inst->target)].name;
        ti.corners = inst->filtered;
        ti.pose = inst->pose;
        ti.bendDeg = inst->curl ? inst->curl->bendDeg : 0;
        ti.framesTracked = inst->framesTracked;
        out.push_back(ti);
    }
    return out;
}

}  // namespace platform
