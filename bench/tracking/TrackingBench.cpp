// The card tracker against a detect-every-frame baseline (the same features, one shared index
// over all cards, a ratio test across cards, capped RANSAC on the best few cards), on seeded
// synthetic sequences, in the same run: recognition by coverage and tilt, false finds on
// card-free frames, corner accuracy, still-card jitter, frames to "lost", time per frame on one
// core, detection time with 1,000 cards against 10; and a table per condition family of the
// synthetic camera (lens, glare, bent cards, JPEG, defocus, colour, low light, rolling shutter,
// webcam): recognition, wrong cards, false finds, corner error, the lens estimate, time.
//
//   bench_tracking [--quick] [--conditions-only | --timing-only] [--family NAME[,NAME...]] [--trials N]
//                  [--dump DIR] [--table FILE] [google benchmark flags]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "../common/ExtraCards.h"
#include "CardArt.h"
#include "platform/log/Log.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/ReferenceDatabase.h"
#include "platform/tracking/SyntheticCamera.h"
#include "platform/tracking/Tracker.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The defaults describe the full run; main() overwrites them from the command line before any run
// starts, and the Run... functions only read them.
struct BenchOptions {
    // RunLost() uses this number too and plays twice as many sequences, half of them with the card
    // removed and half with it sliding out.
    int trials = 16;               // per coverage x tilt cell
    // Rounded up to whole sequences of 50 frames, so 1,010 would give 21 sequences and 1,050
    // frames.
    int negatives = 10000;         // card-free frames for the tracker
    // Sets a stride rather than an exact count: with 10,000 tracker frames and 500 here, the
    // baseline sees every 20th frame.
    int baselineNegatives = 500;   // ... and for the baseline (it is slow)
    int accuracyFrames = 900;      // per random sequence (4 sequences)
    int conditionTrials = 100;     // per condition family
    int conditionNegatives = 2000; // card-free frames per condition family
    bool conditionsOnly = false;   // only the condition table (no baseline, no timing)
    bool timingOnly = false;       // only the timed runs
    std::vector<SyntheticCondition> families;  // empty: all
    std::string tableFile, dumpDir;
};
BenchOptions gOpt;

const cv::Size kFrame(640, 480);
const char* const kPhotoDir = "/usr/share/backgrounds/mate/nature";
// The positions in these two lists are the keys of Quality::recognition. Table() skips index 0 for
// its summary row (coverage >= 10 %), so 0.05 has to stay the first entry and the only one below
// 0.10.
const std::vector<double> kCoverages = {0.05, 0.10, 0.20, 0.40, 0.60};
// The summary row in Table() takes only tilts up to 60 degrees; 70 shows up in the detailed grid
// alone.
const std::vector<double> kTilts = {0, 30, 45, 60, 70};

// ---------------------------------------------------------------- fixtures

struct Fixture {
    // Index i means the same card in `pictures`, in `names` and among the targets of `all`. The
    // runs depend on this when they compare a reported target with the picture number they put
    // before the camera.
    std::vector<cv::Mat> pictures;
    std::vector<std::string> names;
    std::vector<cv::Mat> desks;
    int photos = 0;
    // `ten` holds the first ten cards of `all`, and `thousand` starts with the same ten, so target
    // numbers 0 to 9 mean the same card in all three databases.
    std::shared_ptr<ReferenceDatabase> all, ten, thousand;
    std::unique_ptr<SyntheticCamera> camera;  // over `pictures` and `desks`
};

// Target i is made from pictures[i] and names[i], so `names` must be at least as long as
// `pictures`, and target numbers equal picture numbers.
std::shared_ptr<ReferenceDatabase> BuildDatabase(const std::vector<cv::Mat>& pictures, const std::vector<std::string>& names) {
    std::vector<ReferenceTarget> targets;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        ReferenceTarget t;
        t.name = names[i];
        t.picture = ToGrey(pictures[i]);
        t.physicalWidth = 0.063;
        targets.push_back(std::move(t));
    }
    auto db = std::make_shared<ReferenceDatabase>();
    db->Build(std::move(targets), KESTREL_BENCH_CACHE_DIR);
    return db;
}

// The fixture is built on the first call and then shared by all runs, including its one camera. A
// run therefore has to set its own scenario before reading frames, because the camera still holds
// whatever the previous user left there. The object is never freed and lives until the process
// ends.
Fixture& Fx() {
    static Fixture* fx = [] {
        auto* f = new Fixture;
        fs::path cards = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "cards";
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(cards))
            if (e.path().extension() == ".png") files.push_back(e.path());
        // A directory iterator gives files in no fixed order. Sorting makes the names repeatable
        // and lines them up with `pictures`, which counts on LoadPictures() returning the same
        // files in this same order.
        std::sort(files.begin(), files.end());
        f->pictures = LoadPictures(cards);
        for (const auto& p : files) f->names.push_back(p.stem().string());
        f->desks = LoadPictures(cards / "backgrounds");
        // Photographs of Debian's desktop backgrounds where installed (scripts/packages.txt),
        // made smaller once: the camera crops a frame-sized piece of each.
        for (auto& photo : LoadPictures(kPhotoDir)) {
            // Brings the longer side to 1024 pixels: a photo of 4096 x 2160 gets scale 0.25 and
            // becomes 1024 x 540. A smaller photo has a scale of 1 or more and is left as it is.
            double scale = 1024.0 / std::max(photo.cols, photo.rows);
            if (scale < 1) cv::resize(photo, photo, cv::Size(), scale, scale, cv::INTER_AREA);
            f->desks.push_back(photo);
            ++f->photos;
        }
        // These desks use seeds 100 to 111, while RunNegatives() draws its own from 5000 upwards,
        // so the two sets share no seed.
        for (int i = 0; i < 12; ++i) f->desks.push_back(kestrel::cards::DrawBackground(std::uint32_t(100 + i), {800, 600}));
        auto t0 = Clock::now();
        f->all = BuildDatabase(f->pictures, f->names);
        // Needs at least ten card pictures. FourCards() asks for more: it uses picture 15, so the
        // content directory has to hold at least 16.
        std::vector<cv::Mat> pics(f->pictures.begin(), f->pictures.begin() + 10);
        std::vector<std::string> names(f->names.begin(), f->names.begin() + 10);
        f->ten = BuildDatabase(pics, names);
        // 990 more cards of the same kind, drawn once and kept beside the database cache.
        for (auto& card : bench_cards::LoadExtraCards(KESTREL_BENCH_CACHE_DIR)) {
            pics.push_back(card.picture);
            names.push_back(card.id);
        }
        // `pics` and `names` still begin with the ten cards of the small database, and the extra
        // cards are appended behind them. DetectWith() relies on that order to put the same
        // question to both databases.
        f->thousand = BuildDatabase(pics, names);
        std::fprintf(stderr, "reference databases ready in %.1f s (%d, %d and %d features); %zu backgrounds, %d of them photographs\n",
                     Ms(t0, Clock::now()) / 1000, f->all->FeatureCount(), f->ten->FeatureCount(), f->thousand->FeatureCount(),
                     f->desks.size(), f->photos);
        // The empty scenario is only a placeholder until a run calls SetScenario().
        f->camera = std::make_unique<SyntheticCamera>(f->pictures, f->desks, SyntheticScenario{});
        return f;
    }();
    return *fx;
}

// ---------------------------------------------------------------- the baseline

bool SaneQuad(const CardCorners& q, double minArea) {
    // Accepts only a convex outline whose corners run clockwise on the screen (y points down). At
    // each corner the cross product of the two adjoining edges must be positive: for (0,0),
    // (10,0), (10,10) it is 10 * 10 - 0 * 0 = 100. A mirrored, folded or self-crossing outline
    // gives a value of zero or less somewhere and is refused.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        cv::Point2f a = q[i], b = q[(i + 1) % 4], c = q[(i + 2) % 4];
        if (double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x) <= 0) return false;
        // Shoelace sum, which comes to twice the enclosed area; the return line halves it. A 10 x
        // 10 square sums to 200 and counts as 100 square pixels.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area / 2 >= minArea;
}

// Maps the outline of a picture of size `s` through `h`. Pixel centres lie on whole coordinates,
// so the outer edge of a picture 400 pixels wide runs from -0.5 to 399.5. Using 0 and 400 would
// shift each corner by half a picture pixel.
CardCorners Corners(const cv::Matx33d& h, cv::Size s) {
    auto map = [&](float x, float y) {
        cv::Vec3d r = h * cv::Vec3d(x, y, 1);
        return cv::Point2f(float(r[0] / r[2]), float(r[1] / r[2]));
    };
    // Top left, top right, bottom right, bottom left. SaneQuad() needs this turning direction, and
    // MeanCornerError() pairs corners by index, so the order must match that of the camera's true
    // corners.
    return {map(-0.5f, -0.5f), map(s.width - 0.5f, -0.5f), map(s.width - 0.5f, s.height - 0.5f), map(-0.5f, s.height - 0.5f)};
}

// CardsFound() reads `target` from these as well as from the tracker's instances, so the field has
// to keep that name.
struct Detection {
    int target;
    CardCorners corners;
};

// Detection on every frame, without tracking: the tracker's features, the database's one index
// over all cards, each feature's nearest match kept when it passes a ratio test against the
// nearest match of another place (another card, or the same card more than 8 pixels away: the
// database holds every point in several simulated views), matches grouped by card, RANSAC (at
// most 500 rounds) on the 5 cards with most matches (as many as the tracker verifies), the same
// outline checks; no appearance check.
class Baseline {
public:
    static constexpr int kCandidates = 5, kRansacRounds = 500, kMaxDistance = 70;
    // A match passes only when its distance is below 0.8 of the rival's: with the rival at 50, a
    // distance of 39 is kept and 40 is refused.
    static constexpr double kRatio = 0.8;

    // `features`: ORB features per frame (0: as many as the tracker takes).
    explicit Baseline(std::shared_ptr<const ReferenceDatabase> db, int features = 0) : db_(std::move(db)) {
        // Taking the default from TrackerOptions keeps the comparison fair when the tracker's own
        // number of features changes.
        if (features <= 0) features = TrackerOptions{}.frameFeatures;
        // Six pyramid levels with a step of 1.3 cover a size range of 1.3^5, about 3.7 times. The
        // last value, the FAST threshold, is below OpenCV's default of 20, so corners of weaker
        // contrast are taken too.
        orb_ = cv::ORB::create(features, 1.3f, 6, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    }

    std::vector<Detection> Detect(const cv::Mat& image) {
        cv::Mat grey = ToGrey(image);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb_->detectAndCompute(grey, cv::noArray(), kps, desc);
        std::vector<Detection> out;
        // A frame without features leaves the descriptor matrix empty, and there is nothing to
        // look up.
        if (desc.empty()) return out;
        const auto& targets = db_->Targets();
        // Matches are grouped by card. ref[t][i] on the card and img[t][i] in the frame form one
        // pair, so both lists must always grow together.
        std::vector<std::vector<cv::Point2f>> ref(targets.size()), img(targets.size());
        for (int q = 0; q < desc.rows; ++q) {
            BinaryIndex::Match m[4];
            // The search reaches 30 beyond the largest distance allowed for a match, so that a
            // rival somewhat further away is still seen by the ratio test. Four results are asked
            // for because the nearest ones may all be views of the same card point.
            db_->Index().Query(desc.ptr(q), kMaxDistance + 30, m, 4);
            if (m[0].index < 0 || m[0].distance > kMaxDistance) continue;
            const int owner = db_->Owner(m[0].index);
            const cv::Point2f at = db_->Point(m[0].index);
            // Stands for "no rival within reach", just outside the search radius of 100. As 0.8 *
            // 101 = 80.8 is above the limit of 70, a match without a rival always passes the ratio
            // test.
            int second = kMaxDistance + 31;
            // Looks for the nearest result that is really another place. Results of the same card
            // within 8 pixels are other views of the same point; taking one of them as the rival
            // would make good matches fail the ratio test.
            for (int j = 1; j < 4 && m[j].index >= 0; ++j)
                if (db_->Owner(m[j].index) != owner || cv::norm(db_->Point(m[j].index) - at) > 8) {
                    second = m[j].distance;
                    break;
                }
            if (m[0].distance >= kRatio * second) continue;
            ref[std::size_t(owner)].push_back(at);
            img[std::size_t(owner)].push_back(kps[std::size_t(q)].pt);
        }
        std::vector<int> order(targets.size());
        for (std::size_t t = 0; t < order.size(); ++t) order[t] = int(t);
        // Card numbers sorted by falling match count, so that the costly RANSAC below is spent on
        // the likeliest cards.
        std::sort(order.begin(), order.end(), [&](int x, int y) { return ref[std::size_t(x)].size() > ref[std::size_t(y)].size(); });
        for (int c = 0; c < kCandidates && c < int(order.size()); ++c) {
            const std::size_t t = std::size_t(order[std::size_t(c)]);
            // Ends the loop rather than skipping one card: the order is by falling match count, so
            // the cards that follow have no more matches than this one.
            if (ref[t].size() < 10) break;
            std::vector<unsigned char> inl;
            // Maps card pixels to frame pixels. A pair agrees when it lands within 5 frame pixels,
            // and RANSAC may stop before its 500 rounds once it reaches 99.5 % confidence. `inl`
            // gets a 1 for each agreeing pair.
            cv::Mat h = cv::findHomography(ref[t], img[t], cv::RANSAC, 5.0, inl, kRansacRounds, 0.995);
            if (h.empty() || std::count(inl.begin(), inl.end(), 1) < 14) continue;
            CardCorners quad = Corners(cv::Matx33d(h), targets[t].pictureSize);
            // In a 640 x 480 frame the smallest accepted outline is 0.004 * 307,200, or about
            // 1,229 square pixels.
            if (!SaneQuad(quad, 0.004 * grey.total())) continue;
            out.push_back({int(t), quad});
        }
        return out;
    }

private:
    std::shared_ptr<const ReferenceDatabase> db_;
    cv::Ptr<cv::ORB> orb_;
};

// ---------------------------------------------------------------- scenarios

double MeanCornerError(const CardCorners& a, const std::array<cv::Point2f, 4>& b) {
    // Corners are compared by index and not by nearest neighbour, so a card found in the right
    // place but turned by 90 degrees scores a large error. Distances of 1, 2, 3 and 2 pixels give
    // 2.
    double e = 0;
    for (int i = 0; i < 4; ++i) e += cv::norm(a[i] - b[i]);
    return e / 4;
}

// One card put somewhere it fits whole, at the given coverage and tilt, held nearly still.
// `fits` tells whether such a place was found (a large card at a steep tilt may not fit).
SyntheticScenario StillCard(double coverage, double tilt, std::uint64_t seed, int frames, int& picture, double noise, double blur,
                            bool* fits = nullptr) {
    Fixture& fx = Fx();
    // All random choices come from this one generator, so the same seed and arguments give the
    // same scene. That lets the tracker and the baseline be timed on equal frames in separate
    // runs.
    cv::RNG rng(seed * 7919 + 17);
    SyntheticScenario sc;
    sc.size = kFrame;
    sc.frames = frames;
    sc.seed = std::uint32_t(seed);
    sc.background = rng.uniform(0, 1000);
    sc.effects.noiseSigma = noise;
    sc.effects.blurPx = blur;
    sc.effects.blurAngleDeg = rng.uniform(0.0, 180.0);
    // A blur of 0 also switches off the light changes here and the drift further down. RunJitter()
    // relies on this to get a scene in which only the noise changes from frame to frame.
    sc.effects.lightAmplitude = blur > 0 ? 0.15 : 0.0;
    sc.effects.lightPeriodFrames = 24;
    sc.effects.lightGradient = blur > 0 ? rng.uniform(-0.3, 0.3) : 0.0;
    picture = rng.uniform(0, int(fx.pictures.size()));
    // The camera needs the frame size before Project() is asked about it. This scenario still has
    // no card, so the caller must set the returned one before reading frames.
    fx.camera->SetScenario(sc);
    SyntheticKey key;
    std::array<cv::Point2f, 4> corners;
    // Tries random places and turns until the whole card lies in the frame. If none of the 300
    // tries fits, the last pose is still returned, and only `fits` tells the caller.
    for (int attempt = 0; attempt < 300; ++attempt) {
        key.x = rng.uniform(0.25, 0.75);
        key.y = rng.uniform(0.25, 0.75);
        key.coverage = coverage;
        key.tiltDeg = tilt;
        key.tiltAxisDeg = rng.uniform(0.0, 180.0);
        key.rollDeg = rng.uniform(-180.0, 180.0);
        // A pose that cannot be projected leaves `fits` untouched, so a caller that passes it
        // should start it at false.
        if (!fx.camera->Project(key, fx.camera->PictureSize(picture), corners)) continue;
        bool inside = true;
        // A margin of 3 pixels keeps the outline off the frame's edge.
        for (const auto& c : corners) inside = inside && c.x > 3 && c.y > 3 && c.x < kFrame.width - 3 && c.y < kFrame.height - 3;
        if (fits) *fits = inside;
        if (inside) break;
    }
    SyntheticCard card;
    card.picture = picture;
    SyntheticKey end = key;
    end.frame = frames - 1;
    // The sideways drift grows with the length of the sequence, which keeps the speed about the
    // same: 0.004 in x over 5 frames, 0.056 over 70. Its direction is random, and without blur the
    // last factor makes it zero.
    end.x += 0.004 * frames / 5.0 * (rng.uniform(0, 2) ? 1 : -1) * (blur > 0 ? 1 : 0);
    card.keys = {key, end};
    sc.cards.push_back(card);
    return sc;
}

// Without samples all fields stay 0, so a measure that was not run prints as 0 in the tables.
struct Percentiles {
    double median = 0, p95 = 0;
    int n = 0;
};
// Takes a copy because it sorts, and the callers' lists are stored in the order of the frames.
Percentiles Summarise(std::vector<double> v) {
    Percentiles p;
    p.n = int(v.size());
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values, for example the third of four.
    p.median = v[v.size() / 2];
    // Nearest-rank percentile: for 10 samples ceil(9.5) - 1 = 9, the largest value. With one
    // sample the index is 0, and the min() keeps it inside the list in any case.
    p.p95 = v[std::min(v.size() - 1, std::size_t(std::ceil(0.95 * v.size())) - 1)];
    return p;
}

// ---------------------------------------------------------------- quality runs

struct Cell {
    // Trials for which no pose fits are counted in `unplaceable` and not in `trials`, so they do
    // not lower the recognition rate.
    int tracker = 0, baseline = 0, trials = 0, unplaceable = 0;
};
// Totals of the quality runs. Each Run... function adds to its own fields and Table() reads them
// at the end; with --timing-only they all stay at zero.
struct Quality {
    std::map<std::pair<int, int>, Cell> recognition;  // (coverage index, tilt index)
    std::vector<double> trackerFoundMs, baselineMs;    // frames where a new card was found
    int wrongTracker = 0, wrongBaseline = 0;           // another card reported
    int falseTracker = 0, negFramesTracker = 0, falseBaseline = 0, negFramesBaseline = 0;
    // Counted per tracked card and frame, so a frame with three tracked cards adds three. The
    // "Full" pair is the subset in which at least 95 % of the card is visible.
    long trackedFrames = 0, within5 = 0, trackedFull = 0, within5Full = 0, wrongInstances = 0;
    std::vector<double> jitterTracker, jitterBaseline;
    // One entry per sequence: 0 when the card was lost early, 99 when it was never reported lost,
    // otherwise the number of frames from leaving view to the event.
    std::vector<int> lostCut, lostSlide;
    int lostEarly = 0;
};
Quality gQ;

// Shows the same frames to both detectors, up to five per trial, and counts for each whether it
// named the right card. Trials differ only by their seed, so a repeated run sees the same scenes.
void RunRecognition() {
    Fixture& fx = Fx();
    Tracker tracker;
    tracker.SetDatabase(fx.all);
    Baseline baseline(fx.all);
    for (std::size_t ci = 0; ci < kCoverages.size(); ++ci)
        for (std::size_t ti = 0; ti < kTilts.size(); ++ti)
            for (int k = 0; k < gOpt.trials; ++k) {
                int picture = 0;
                // Gives each trial its own scene: ci = 2, ti = 3, k = 4 makes 203005. The seeds of
                // neighbouring cells stay apart as long as there are no more than 1,000 trials per
                // cell.
                std::uint64_t seed = ci * 100000 + ti * 1000 + std::uint64_t(k) + 1;
                bool fits = false;
                SyntheticScenario sc = StillCard(kCoverages[ci], kTilts[ti], seed, 5, picture, 3.0, 2.5, &fits);
                Cell& cell = gQ.recognition[{int(ci), int(ti)}];
                if (!fits) {
                    ++cell.unplaceable;  // no place in the frame holds the whole card
                    continue;
                }
                // StillCard() left the camera with the scenario it used for placing, which has no
                // card in it.
                fx.camera->SetScenario(sc);
                // One tracker serves all trials, so it must drop the cards of the last one; a card
                // still being tracked could not be counted as newly found.
                tracker.Reset();
                ++cell.trials;
                bool tFound = false, bFound = false;
                CameraFrame frame;
                // Each detector stops at its first right answer, and the trial ends when both have
                // one. Wrong cards are therefore counted only up to that point.
                for (int f = 0; f < 5 && !(tFound && bFound); ++f) {
                    if (!fx.camera->Read(frame)) break;
                    if (!tFound) {
                        TrackerResult r = tracker.Process(frame);
                        for (const auto& e : r.events)
                            if (e.type == TrackingEventType::Found) {
                                if (e.target == picture) {
                                    tFound = true;
                                    gQ.trackerFoundMs.push_back(r.stats.totalMs);
                                } else {
                                    ++gQ.wrongTracker;
                                }
                            }
                    }
                    if (!bFound) {
                        auto t0 = Clock::now();
                        auto dets = baseline.Detect(frame.image);
                        gQ.baselineMs.push_back(Ms(t0, Clock::now()));
                        for (const auto& d : dets) {
                            if (d.target == picture) bFound = true;
                            else ++gQ.wrongBaseline;
                        }
                    }
                }
                cell.tracker += tFound;
                cell.baseline += bFound;
            }
}

// A desk seen by a hand-held camera: slow pan, turn and zoom, with blur, noise and light.
class DeskCamera {
public:
    // Draws a start and an end pose, and Frame() moves between them. The noise uses the same
    // generator, so a sequence repeats exactly only when its frames are asked for in the same
    // order.
    DeskCamera(const cv::Mat& desk, std::uint64_t seed) : desk_(desk), rng_(seed) {
        for (auto* k : {&a_, &b_}) {
            k->x = rng_.uniform(0.3, 0.7) * desk.cols;
            k->y = rng_.uniform(0.3, 0.7) * desk.rows;
            k->angle = rng_.uniform(-30.0, 30.0);
            k->zoom = rng_.uniform(0.7, 1.6);
            k->tilt = rng_.uniform(-0.0006, 0.0006);
        }
        noise_ = rng_.uniform(1.5, 4.0);
        blur_ = rng_.uniform(0.0, 3.0);
    }
    cv::Mat Frame(int i, int frames) {
        // Runs from 0 at the first frame to 1 at the last, so i = 49 of 50 gives 1. The max()
        // avoids a division by zero for a sequence of one frame.
        double t = double(i) / std::max(1, frames - 1);
        auto lerp = [&](double p, double q) { return p + (q - p) * t; };
        double angle = lerp(a_.angle, b_.angle) * CV_PI / 180, zoom = lerp(a_.zoom, b_.zoom);
        // Maps a frame pixel to a desk pixel, read from right to left: move the frame's centre to
        // the origin, turn, scale by 1 / zoom and tilt, then move to the point of the desk being
        // looked at. At zoom 1.6 a frame 640 pixels wide covers 400 desk pixels; at 0.7 it covers
        // about 914.
        cv::Matx33d toDesk = cv::Matx33d(1, 0, lerp(a_.x, b_.x), 0, 1, lerp(a_.y, b_.y), 0, 0, 1) *
                             cv::Matx33d(std::cos(angle) / zoom, -std::sin(angle) / zoom, 0, std::sin(angle) / zoom, std::cos(angle) / zoom, 0,
                                         lerp(a_.tilt, b_.tilt), 0, 1) *
                             cv::Matx33d(1, 0, -kFrame.width / 2.0, 0, 1, -kFrame.height / 2.0, 0, 0, 1);
        cv::Mat frame;
        // WARP_INVERSE_MAP is needed because the matrix already leads from the frame to the desk.
        // Where the view reaches past the desk, BORDER_REFLECT mirrors the drawing, so no black
        // border with a strong edge appears.
        cv::warpPerspective(desk_, frame, cv::Mat(toDesk), kFrame, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REFLECT);
        if (blur_ > 1) cv::GaussianBlur(frame, frame, {0, 0}, blur_ / 2);
        // Brightness swings between 0.85 and 1.15 of normal, one cycle in about 31 frames. Values
        // above 255 are clipped.
        frame.convertTo(frame, -1, 1.0 + 0.15 * std::sin(i * 0.2), 0);
        // Noise has negative values, so it is made and added in signed 16-bit pixels. The
        // conversion back to 8 bits then clips the sum to 0..255; adding in 8 bits would lose the
        // negative half and brighten the picture.
        cv::Mat noise(frame.size(), CV_16SC3);
        rng_.fill(noise, cv::RNG::NORMAL, 0, noise_);
        cv::Mat wide;
        frame.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(frame, CV_8UC3);
        return frame;
    }

private:
    struct Key {
        double x, y, angle, zoom, tilt;
    };
    cv::Mat desk_;
    cv::RNG rng_;
    Key a_{}, b_{};
    double noise_ = 2, blur_ = 0;
};

// Runs both detectors over moving desks without a card, where anything reported is false.
void RunNegatives() {
    Fixture& fx = Fx();
    Tracker tracker;
    tracker.SetDatabase(fx.all);
    Baseline baseline(fx.all);
    const int kSequence = 50;
    int sequences = (gOpt.negatives + kSequence - 1) / kSequence;
    // The inner max() avoids a division by zero, and the outer one keeps the stride at 1 or more
    // when the baseline is to see at least as many frames as the tracker.
    int baselineEvery = std::max(1, gOpt.negatives / std::max(1, gOpt.baselineNegatives));
    for (int s = 0; s < sequences; ++s) {
        cv::Mat desk = kestrel::cards::DrawBackground(std::uint32_t(5000 + s), {900, 700});
        DeskCamera cam(desk, std::uint64_t(s) + 1);
        tracker.Reset();
        for (int i = 0; i < kSequence; ++i) {
            CameraFrame frame;
            frame.image = cam.Frame(i, kSequence);
            // Index and time run on across the sequences, so the clock never jumps back for the
            // tracker, although it is reset for each new desk.
            frame.index = s * kSequence + i;
            frame.timestamp = frame.index / 30.0;
            TrackerResult r = tracker.Process(frame);
            ++gQ.negFramesTracker;
            // Counts events, so a frame with two false cards adds two. The baseline below adds at
            // most one per frame, however many cards it reports.
            for (const auto& e : r.events) gQ.falseTracker += e.type == TrackingEventType::Found;
            if (frame.index % baselineEvery == 0) {
                ++gQ.negFramesBaseline;
                gQ.falseBaseline += baseline.Detect(frame.image).empty() ? 0 : 1;
            }
        }
    }
}

// Follows four random sequences with a fresh tracker each and compares every tracked card with the
// camera's true corners.
void RunAccuracy() {
    Fixture& fx = Fx();
    for (std::uint32_t seed = 11; seed <= 14; ++seed) {
        SyntheticScenario sc = SyntheticScenario::Random(seed, int(fx.pictures.size()), gOpt.accuracyFrames, kFrame);
        sc.background = int(seed);
        fx.camera->SetScenario(sc);
        Tracker tracker;
        tracker.SetDatabase(fx.all);
        CameraFrame frame;
        while (fx.camera->Read(frame)) {
            tracker.Process(frame);
            const auto& truth = fx.camera->Truth();
            for (const auto& inst : tracker.Instances()) {
                // The sequence may show the same picture more than once, so a tracked card is
                // measured against the nearest true card with its picture.
                double best = 1e9;
                double share = 0;
                for (const auto& t : truth) {
                    if (!t.inScene || t.picture != inst.target) continue;
                    double e = MeanCornerError(inst.corners, t.corners);
                    if (e < best) {
                        best = e;
                        share = t.visibleShare;
                    }
                }
                // `best` is still 1e9 when no such card is in the scene. More than 100 pixels off
                // also counts as a wrong card, and neither case enters the corner-accuracy
                // figures.
                if (best > 1e8 || best > 100) {
                    ++gQ.wrongInstances;
                    continue;
                }
                ++gQ.trackedFrames;
                gQ.within5 += best <= 5.0;
                if (share >= 0.95) {
                    ++gQ.trackedFull;
                    gQ.within5Full += best <= 5.0;
                }
            }
        }
    }
}

// Spread of the corners around their own mean positions, so a constant offset from the truth does
// not count. If all corners jump between 0.1 pixels left and right of their mean, the result is
// 0.1. Fewer than two entries give -1.
double Rms(const std::vector<CardCorners>& series) {
    if (series.size() < 2) return -1;
    double sum = 0;
    for (int c = 0; c < 4; ++c) {
        cv::Point2d mean(0, 0);
        for (const auto& q : series) mean += cv::Point2d(q[c]);
        mean *= 1.0 / series.size();
        for (const auto& q : series) sum += std::pow(cv::norm(cv::Point2d(q[c]) - mean), 2);
    }
    return std::sqrt(sum / (4.0 * series.size()));
}

// Measures how much the reported corners of a motionless card tremble, for two coverages at three
// tilts, which makes the six values behind "mean / worst of 6".
void RunJitter() {
    Fixture& fx = Fx();
    Baseline baseline(fx.all);
    int k = 0;
    for (double coverage : {0.10, 0.25})
        for (double tilt : {0.0, 30.0, 55.0}) {
            int picture = 0;
            // The blur of 0.0 also stops drift and light changes in StillCard(), so only the image
            // noise is left to move the corners.
            SyntheticScenario sc = StillCard(coverage, tilt, 900 + std::uint64_t(k++), 120, picture, 2.5, 0.0);
            fx.camera->SetScenario(sc);
            Tracker tracker;
            tracker.SetDatabase(fx.all);
            std::vector<CardCorners> ours, theirs;
            CameraFrame frame;
            int f = 0;
            while (fx.camera->Read(frame)) {
                tracker.Process(frame);
                auto inst = tracker.Instances();
                // The first 20 frames are left out so that the tracker can settle. Frames with
                // more than one tracked card are skipped, since two cards in one series would look
                // like huge jitter.
                if (f >= 20 && inst.size() == 1) ours.push_back(inst[0].corners);
                if (f >= 20 && f % 2 == 0)
                    for (const auto& d : baseline.Detect(frame.image))
                        if (d.target == picture) theirs.push_back(d.corners);
                ++f;
            }
            // Of 120 frames at most 100 can count for the tracker and 50 for the baseline, which
            // runs on every second one. With too few samples the value is 99, so a card that was
            // hardly tracked shows up as a bad result and not as a steady one.
            gQ.jitterTracker.push_back(ours.size() > 80 ? Rms(ours) : 99.0);
            gQ.jitterBaseline.push_back(theirs.size() > 20 ? Rms(theirs) : 99.0);
        }
}

// Measures how long the tracker holds on to a card that has gone. Even runs end the card's path at
// frame 30; odd ones slide it out of the frame from there.
void RunLost() {
    Fixture& fx = Fx();
    for (int k = 0; k < 2 * gOpt.trials; ++k) {
        bool slide = k % 2 == 1;
        int picture = 0;
        SyntheticScenario sc = StillCard(0.15, 25, 7000 + std::uint64_t(k), 70, picture, 2.5, 1.0);
        SyntheticCard& card = sc.cards[0];
        SyntheticKey hold = card.keys[0];
        hold.frame = 30;
        // Replaces the drift from StillCard() with a card that stays in the same pose up to frame
        // 30.
        card.keys = {card.keys[0], hold};
        if (slide) {
            // Ten frames from the resting place to x = -0.6. From x = 0.5 that is 0.11 per frame,
            // so the card is partly visible for a while before it is gone.
            SyntheticKey out = hold;
            out.frame = 40;
            out.x = -0.6;
            card.keys.push_back(out);
        }
        fx.camera->SetScenario(sc);
        Tracker tracker;
        tracker.SetDatabase(fx.all);
        CameraFrame frame;
        int firstOut = -1, lostAt = -1;
        bool found = false;
        while (fx.camera->Read(frame)) {
            TrackerResult r = tracker.Process(frame);
            const auto& t = fx.camera->Truth()[0];
            bool inView = t.inScene && t.visibleShare > 0;
            // The reference point is the first frame in which nothing of the card can be seen,
            // taken from the camera's truth and not from the tracker.
            if (!inView && firstOut < 0) firstOut = int(frame.index);
            for (const auto& e : r.events) {
                if (e.type == TrackingEventType::Found) found = true;
                if (e.type == TrackingEventType::Lost && lostAt < 0) lostAt = int(frame.index);
            }
        }
        // A card that was never found cannot be lost, so the sequence is left out of the averages.
        if (!found) continue;
        if (lostAt >= 0 && lostAt < firstOut) {
            ++gQ.lostEarly;  // lost while partly in view (sliding out)
            (slide ? gQ.lostSlide : gQ.lostCut).push_back(0);
            continue;
        }
        // Counts the first frame without the card as 1: gone at frame 31 and reported at 33 gives
        // 3. The baseline's fixed 1 in the table is on the same scale.
        int frames = lostAt < 0 ? 99 : lostAt - firstOut + 1;
        (slide ? gQ.lostSlide : gQ.lostCut).push_back(frames);
    }
}

// ---------------------------------------------------------------- condition families

struct FamilyResult {
    // `recognised` needs the right card within the first five frames, while `wrong` counts each
    // event that names another card, so it can exceed `trials`.
    int trials = 0, recognised = 0, wrong = 0;
    int negFrames = 0, falseFinds = 0;
    long tracked = 0, within5 = 0;
    std::vector<double> cornerError;      // mean corner error of each tracked frame
    // Only trials that get 30 frames past the first find enter `focalTrials`. Those without an
    // estimate go to `focalNone` and count as misses in the percentage, but add nothing to
    // `focalError` and so do not touch its median.
    int focalTrials = 0, focalWithin5 = 0, focalNone = 0;
    std::vector<double> focalError;       // relative, after 30 frames tracked
    std::vector<double> foundMs;          // time of the frame in which the card was found
    double seconds = 0;
    // The lens family by field of view (30-53, 53-77, 77-100 degrees): trials, recognised,
    // lens estimates within 5 % and estimates made.
    int lensTrials[3] = {}, lensRecognised[3] = {}, lensFocalWithin5[3] = {}, lensFocal[3] = {};
};
// Indexed by the enum's value, which works because the conditions are numbered from 0 to
// kSyntheticConditionCount - 1.
std::vector<FamilyResult> gFamilies(kSyntheticConditionCount);

// RunConditions() and ConditionTable() both go through this list, so the rows appear in the order
// in which the families were run or named.
std::vector<SyntheticCondition> SelectedFamilies() {
    if (!gOpt.families.empty()) return gOpt.families;
    std::vector<SyntheticCondition> all;
    for (int i = 0; i < kSyntheticConditionCount; ++i) all.push_back(SyntheticCondition(i));
    return all;
}

// For each family, first plays sequences with one known card for recognition, corners, lens and
// time, then card-free ones for false finds. The results go to gFamilies, which ConditionTable()
// prints.
void RunConditions() {
    Fixture& fx = Fx();
    Tracker tracker;
    tracker.SetDatabase(fx.all);
    // 35 frames are just enough: a card recognised at the latest in frame 4 has its lens estimate
    // read at frame 34, the last one.
    const int kFrames = 35, kNegativeSequence = 50;
    if (!gOpt.dumpDir.empty()) fs::create_directories(gOpt.dumpDir);
    for (SyntheticCondition family : SelectedFamilies()) {
        auto t0 = Clock::now();
        FamilyResult& res = gFamilies[std::size_t(family)];
        for (int k = 0; k < gOpt.conditionTrials; ++k) {
            // Family 3, trial 7 gets seed 3008. Seeds of different families stay apart for up to
            // 1,000 trials each.
            const std::uint32_t seed = std::uint32_t(1 + 1000 * int(family) + k);
            cv::RNG pick(std::uint64_t(seed) * 31 + 7);
            const int picture = pick.uniform(0, int(fx.pictures.size()));
            fx.camera->SetScenario(SyntheticScenario::ForCondition(family, seed, picture, fx.camera->PictureSize(picture), kFrames));
            tracker.Reset();
            // Clears the lens estimate as well, so that each trial has to work out its own focal
            // length from the start.
            tracker.ForgetLens();
            ++res.trials;
            int foundAt = -1;
            double focalAt30 = -1;  // the estimate 30 frames after the card was found (0: none)
            CameraFrame frame;
            while (fx.camera->Read(frame)) {
                TrackerResult r = tracker.Process(frame);
                for (const auto& e : r.events) {
                    if (e.type != TrackingEventType::Found) continue;
                    if (e.target != picture) {
                        ++res.wrong;
                    } else if (foundAt < 0) {
                        foundAt = int(frame.index);
                        res.foundMs.push_back(r.stats.totalMs);
                    }
                }
                if (!gOpt.dumpDir.empty() && k < 3 && frame.index == 0)
                    cv::imwrite((fs::path(gOpt.dumpDir) / (std::string(SyntheticConditionName(family)) + "_" + std::to_string(k) + ".png")).string(),
                                frame.image);
                // These scenarios hold a single card, so its truth is the first entry.
                const SyntheticTruth& truth = fx.camera->Truth()[0];
                for (const auto& inst : tracker.Instances()) {
                    if (inst.target != picture) continue;
                    double e = MeanCornerError(inst.corners, truth.corners);
                    ++res.tracked;
                    res.within5 += e <= 5.0;
                    res.cornerError.push_back(e);
                }
                // True for one frame per trial at most, so each trial gives one lens reading. A
                // card found too late in the sequence gives none.
                if (foundAt >= 0 && frame.index == foundAt + 30) {
                    ++res.focalTrials;
                    double estimate = tracker.FocalLengthEstimate(), truthFx = fx.camera->Intrinsics().fx;
                    focalAt30 = estimate;
                    if (estimate <= 0) {
                        ++res.focalNone;
                    } else {
                        // Relative error: an estimate of 624 against a true 600 is 0.04 and counts
                        // as within 5 %.
                        double err = std::abs(estimate - truthFx) / truthFx;
                        res.focalError.push_back(err);
                        res.focalWithin5 += err <= 0.05;
                    }
                }
            }
            // Frame indices start at 0, so "within 5 frames" means frames 0 to 4. A later find
            // still feeds the tracking and lens figures.
            res.recognised += foundAt >= 0 && foundAt < 5;
            if (family == SyntheticCondition::Lens) {
                // Three bins of 70 / 3, about 23.3 degrees, from 30 upwards: 60 degrees gives 30 /
                // 23.3 = 1.28, so bin 1. The clamp puts exactly 100 degrees into the last bin.
                const int bin = std::clamp(int((fx.camera->Scenario().fieldOfViewDeg - 30) / (70.0 / 3)), 0, 2);
                ++res.lensTrials[bin];
                res.lensRecognised[bin] += foundAt >= 0 && foundAt < 5;
                const double truthFx = fx.camera->Intrinsics().fx;
                if (focalAt30 > 0) {
                    ++res.lensFocal[bin];
                    res.lensFocalWithin5[bin] += std::abs(focalAt30 - truthFx) <= 0.05 * truthFx;
                }
            }
        }
        const int sequences = (gOpt.conditionNegatives + kNegativeSequence - 1) / kNegativeSequence;
        for (int n = 0; n < sequences; ++n) {
            // Picture -1 asks for a scene without a card, and the seeds start at 500000 to keep
            // away from those of the trials above.
            fx.camera->SetScenario(SyntheticScenario::ForCondition(family, std::uint32_t(500000 + 1000 * int(family) + n), -1, {}, kNegativeSequence));
            tracker.Reset();
            tracker.ForgetLens();
            CameraFrame frame;
            while (fx.camera->Read(frame)) {
                TrackerResult r = tracker.Process(frame);
                ++res.negFrames;
                for (const auto& e : r.events) res.falseFinds += e.type == TrackingEventType::Found;
            }
        }
        res.seconds = Ms(t0, Clock::now()) / 1000;
        std::fprintf(stderr, "condition %s: %d of %d recognised (%.0f s)\n", SyntheticConditionName(family), res.recognised, res.trials,
                     res.seconds);
    }
}

// ---------------------------------------------------------------- timed runs (Google Benchmark)

std::map<std::string, std::vector<double>> gSamples;

// Four cards in the four quarters of the frame, drifting slowly; large enough and tilted little
// enough that the baseline finds all four too (a comparison at equal recognition).
SyntheticScenario FourCards() {
    SyntheticScenario sc;
    sc.size = kFrame;
    // Far more frames than the timed runs read, so the camera does not run out in the middle of a
    // measurement.
    sc.frames = 100000;
    sc.background = 3;
    sc.effects.noiseSigma = 2.5;
    const double xs[4] = {0.27, 0.73, 0.27, 0.73}, ys[4] = {0.28, 0.28, 0.72, 0.72};
    for (int i = 0; i < 4; ++i) {
        SyntheticCard c;
        // Pictures 0, 5, 10 and 15; CardsFound() has these numbers built in, so the two must
        // change together.
        c.picture = i * 5;
        // The paths end at frame 600. The longest user reads at most 90 frames to settle and 300
        // timed ones, 390 in all; more iterations than that margin allows would run past the last
        // key.
        for (int f = 0; f <= 600; f += 60) {
            SyntheticKey k;
            k.frame = f;
            k.x = xs[i] + 0.03 * std::sin(f * 0.05 + i);
            k.y = ys[i] + 0.03 * std::cos(f * 0.04 + i);
            k.coverage = 0.12;
            k.tiltDeg = 10 + 8 * std::sin(f * 0.03 + i);
            k.tiltAxisDeg = 40.0 * i;
            k.rollDeg = 90 + 15 * std::sin(f * 0.02 + i);
            c.keys.push_back(k);
        }
        sc.cards.push_back(c);
    }
    return sc;
}

// How many of the four cards (pictures 0, 5, 10, 15) a frame's result holds, each once.
template <typename List>
int CardsFound(const List& found) {
    // One bit per card, so a card reported twice still counts once. Targets 0, 5 and 15 set bits
    // 0, 1 and 3 and give 3.
    int mask = 0;
    for (const auto& f : found)
        if (f.target % 5 == 0 && f.target < 20) mask |= 1 << (f.target / 5);
    return __builtin_popcount(unsigned(mask));
}

void BM_FourCardsTracked_Tracker(benchmark::State& state) {
    Fixture& fx = Fx();
    fx.camera->SetScenario(FourCards());
    Tracker tracker;
    tracker.SetDatabase(fx.all);
    CameraFrame frame;
    // Lets the tracker find all four cards first, so that the timed part measures following them
    // and not the first detection. It gives up after 90 frames, and the "tracked" counter shows
    // how many it had by then.
    for (int i = 0; i < 90 && int(tracker.Instances().size()) < 4; ++i) {
        fx.camera->Read(frame);
        tracker.Process(frame);
    }
    state.counters["tracked"] = double(tracker.Instances().size());
    auto& samples = gSamples["four_tracker"];
    for (auto _ : state) {
        fx.camera->Read(frame);
        // Only Process() lies between the two clock readings. Rendering the synthetic frame and
        // counting the cards stay outside, which is why the time is handed over by hand and the
        // benchmark must be registered with UseManualTime().
        auto t0 = Clock::now();
        tracker.Process(frame);
        double ms = Ms(t0, Clock::now());
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        gSamples["four_tracker_found"].push_back(double(CardsFound(tracker.Instances())));
    }
}

void BM_FourCardsTracked_Baseline(benchmark::State& state) {
    Fixture& fx = Fx();
    fx.camera->SetScenario(FourCards());
    // At the tracker's 1,500 features the strongest corners of the desk crowd out three of the
    // four cards; the baseline gets the fewest features with which it finds all four in at least
    // 95 % of these frames (picked on frames before the timed ones).
    int features = 0;
    for (int n : {1500, 2000, 2500, 3000, 4000, 5000}) {
        Baseline probe(fx.all, n);
        fx.camera->SetScenario(FourCards());
        CameraFrame frame;
        int all = 0;
        for (int i = 0; i < 40; ++i) {
            fx.camera->Read(frame);
            // Frames 20 to 39 are judged, 20 in all, so the 19 required below are the 95 %. If no
            // setting gets there, the last and largest one, 5,000, is used.
            if (i >= 20) all += CardsFound(probe.Detect(frame.image)) == 4;
        }
        features = n;
        if (all >= 19) break;
    }
    state.counters["features"] = features;
    // Assigned and not appended, because Table() reads the first entry as the chosen number.
    gSamples["four_baseline_features"] = {double(features)};
    Baseline baseline(fx.all, features);
    // The probes have moved the camera on, so the scenario starts again and its first 90 frames
    // are skipped before the timing.
    fx.camera->SetScenario(FourCards());
    CameraFrame frame;
    for (int i = 0; i < 90; ++i) fx.camera->Read(frame);
    auto& samples = gSamples["four_baseline"];
    for (auto _ : state) {
        fx.camera->Read(frame);
        auto t0 = Clock::now();
        auto d = baseline.Detect(frame.image);
        double ms = Ms(t0, Clock::now());
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        gSamples["four_baseline_found"].push_back(double(CardsFound(d)));
    }
}

// A new card in every iteration: the tracker starts empty and must find it in this frame.
void NewCardFrame(int i, CameraFrame& frame, int& picture) {
    // The scene depends on `i` alone, so the tracker's and the baseline's benchmark, both counting
    // from 0, get the same cards in the same order.
    Fixture& fx = Fx();
    cv::RNG rng(std::uint64_t(i) * 31 + 5);
    SyntheticScenario sc = StillCard(rng.uniform(0.1, 0.4), rng.uniform(0.0, 45.0), 40000 + std::uint64_t(i), 1, picture, 2.5, 1.5);
    fx.camera->SetScenario(sc);
    fx.camera->Read(frame);
}

void BM_NewCardDetected_Tracker(benchmark::State& state) {
    Fixture& fx = Fx();
    Tracker tracker;
    tracker.SetDatabase(fx.all);
    auto& samples = gSamples["new_tracker"];
    int i = 0, found = 0;
    for (auto _ : state) {
        CameraFrame frame;
        int picture = 0;
        NewCardFrame(i++, frame, picture);
        tracker.Reset();
        auto t0 = Clock::now();
        TrackerResult r = tracker.Process(frame);
        double ms = Ms(t0, Clock::now());
        state.SetIterationTime(ms / 1000);
        bool hit = false;
        for (const auto& e : r.events) hit = hit || (e.type == TrackingEventType::Found && e.target == picture);
        // Only frames in which the card was found give a sample, so the median is the time of a
        // successful detection, and the number of samples is the count of finds printed in the
        // table.
        if (hit) samples.push_back(ms);
        found += hit;
    }
    state.counters["found"] = found;
}

void BM_NewCardDetected_Baseline(benchmark::State& state) {
    Fixture& fx = Fx();
    Baseline baseline(fx.all);
    auto& samples = gSamples["new_baseline"];
    int i = 0, found = 0;
    for (auto _ : state) {
        CameraFrame frame;
        int picture = 0;
        NewCardFrame(i++, frame, picture);
        auto t0 = Clock::now();
        auto dets = baseline.Detect(frame.image);
        double ms = Ms(t0, Clock::now());
        state.SetIterationTime(ms / 1000);
        bool hit = false;
        for (const auto& d : dets) hit = hit || d.target == picture;
        if (hit) samples.push_back(ms);
        found += hit;
    }
    state.counters["found"] = found;
}

// Runs the same cards against a database of the caller's choice, so that the two registered sizes
// differ in nothing but the number of cards to search.
void DetectWith(benchmark::State& state, std::shared_ptr<ReferenceDatabase> db, const std::string& key) {
    Tracker tracker;
    tracker.SetDatabase(db);
    auto& samples = gSamples[key];
    int i = 0, found = 0;
    for (auto _ : state) {
        CameraFrame frame;
        int picture = 0;
        // Cards of the ten that both databases share.
        do {
            // Draws again until the card is one of the first ten. `i` also moves on for rejected
            // draws, so it is not the iteration number, but the sequence is the same for both
            // databases.
            NewCardFrame(i++ * 7 + 3, frame, picture);
        } while (picture >= 10);
        tracker.Reset();
        TrackerResult r = tracker.Process(frame);
        // Uses the tracker's own figure for its detection step instead of the whole frame's time,
        // since the goal concerns how detection grows with the number of cards. Frames without a
        // find are included here.
        state.SetIterationTime(r.stats.detectMs / 1000);
        samples.push_back(r.stats.detectMs);
        for (const auto& e : r.events) found += e.type == TrackingEventType::Found && e.target == picture;
    }
    state.counters["found"] = found;
    // The counts are stored as samples too, because this map is the way results get from the
    // benchmarks to Table().
    gSamples[key + "_found"].push_back(found);
    gSamples[key + "_trials"].push_back(double(state.iterations()));
}

void BM_Detection_10Cards(benchmark::State& state) { DetectWith(state, Fx().ten, "detect10"); }
void BM_Detection_1000Cards(benchmark::State& state) { DetectWith(state, Fx().thousand, "detect1000"); }

// ---------------------------------------------------------------- the table

std::string Pct(double num, double den) {
    // An empty measure (den = 0) prints as "0.0 %" and not as a division by zero.
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", den > 0 ? 100.0 * num / den : 0.0);
    return b;
}

// `f` must hold exactly one conversion for a double; text beyond 63 characters is cut off.
std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

std::string ConditionTable() {
    std::ostringstream o;
    o << "| condition | recognised within 5 frames | wrong cards | false finds per 10,000 card-free frames | tracked frames with corner error <= 5 px "
         "(median px) | lens within 5 % after 30 frames tracked (median error) | new card found, median ms |\n";
    o << "|---|---|---|---|---|---|---|\n";
    o << "| goal | >= 98 % | 0 | <= 1 | >= 90 % (flat cards) | within 5 % | <= 30 |\n";
    std::vector<std::string> under;
    for (SyntheticCondition family : SelectedFamilies()) {
        const FamilyResult& r = gFamilies[std::size_t(family)];
        // Families that were not run get no row, so after --timing-only just the header and the
        // goals remain.
        if (r.trials == 0) continue;
        const char* name = SyntheticConditionName(family);
        // Multiplied out, so that exactly 98 of 100 meets the goal (9,800 < 9,800 is false). With
        // the 20 trials of --quick a single miss is already under it: 1,900 < 1,960.
        if (100.0 * r.recognised < 98.0 * r.trials) under.push_back(name);
        auto corner = Summarise(r.cornerError);
        auto focal = Summarise(r.focalError);
        auto found = Summarise(r.foundMs);
        // Scaled to 10,000 frames: one false find in 2,000 frames prints as 5.0, with the raw
        // counts beside it.
        o << "| " << name << " | " << Pct(r.recognised, r.trials) << " (" << r.recognised << "/" << r.trials << ") | " << r.wrong << " | "
          << Fmt("%.1f", r.negFrames ? 10000.0 * r.falseFinds / r.negFrames : 0.0) << " (" << r.falseFinds << " in " << r.negFrames << ") | "
          << Pct(double(r.within5), double(r.tracked)) << " of " << r.tracked << " (" << Fmt("%.2f", corner.median) << ") | "
          << Pct(r.focalWithin5, r.focalTrials) << " of " << r.focalTrials;
        if (r.focalNone > 0) o << ", " << r.focalNone << " without an estimate";
        o << " (" << Fmt("%.1f %%", 100 * focal.median) << ") | " << Fmt("%.1f", found.median) << " |\n";
    }
    const FamilyResult& lens = gFamilies[std::size_t(SyntheticCondition::Lens)];
    if (lens.trials > 0) {
        o << "\nLens family by field of view: recognised / lens within 5 % of those with an estimate:";
        const char* bins[3] = {"30-53 deg", "53-77 deg", "77-100 deg"};
        for (int b = 0; b < 3; ++b)
            o << (b ? ";" : "") << " " << bins[b] << " " << lens.lensRecognised[b] << "/" << lens.lensTrials[b] << ", " << lens.lensFocalWithin5[b]
              << "/" << lens.lensFocal[b];
        o << ".\n";
    }
    o << "\nUnder the 98 % recognition goal: " << (under.empty() ? std::string("none") : "") ;
    for (std::size_t i = 0; i < under.size(); ++i) o << (i ? ", " : "") << under[i];
    o << ".\n";
    return o.str();
}

// Builds the main report from gQ and gSamples. A benchmark that did not run has no entry in
// gSamples; the lookup then creates an empty one, and its figures print as zero.
std::string Table() {
    std::ostringstream o;
    auto four = Summarise(gSamples["four_tracker"]), fourB = Summarise(gSamples["four_baseline"]);
    auto fresh = Summarise(gSamples["new_tracker"]), freshB = Summarise(gSamples["new_baseline"]);
    auto d10 = Summarise(gSamples["detect10"]), d1000 = Summarise(gSamples["detect1000"]);

    int tr = 0, br = 0, n = 0;
    // Starts at 1 to leave out the 5 % coverage row, as the goal is set for 10 % and more. Trials
    // are summed over the cells, so a cell with fewer placeable poses weighs less.
    for (std::size_t ci = 1; ci < kCoverages.size(); ++ci)
        for (std::size_t ti = 0; ti < kTilts.size(); ++ti)
            if (kTilts[ti] <= 60) {
                const Cell& c = gQ.recognition[{int(ci), int(ti)}];
                tr += c.tracker;
                br += c.baseline;
                n += c.trials;
            }
    double per10kT = gQ.negFramesTracker ? 10000.0 * gQ.falseTracker / gQ.negFramesTracker : 0;
    double per10kB = gQ.negFramesBaseline ? 10000.0 * gQ.falseBaseline / gQ.negFramesBaseline : 0;
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0.0 : s / v.size();
    };
    auto meanI = [](const std::vector<int>& v) {
        double s = 0;
        for (int x : v) s += x;
        return v.empty() ? 0.0 : s / v.size();
    };
    auto maxI = [](const std::vector<int>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    auto maxD = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };

    o << "| measure | goal | tracker | baseline | tracker vs baseline |\n|---|---|---|---|---|\n";
    o << "| recognised within 5 frames, coverage >= 10 %, tilt <= 60 deg, noise + blur | >= 98 % | " << Pct(tr, n) << " (" << tr << "/" << n
      << ") | " << Pct(br, n) << " (" << br << "/" << n << ") | |\n";
    o << "| wrong card reported (recognition trials) | 0 | " << gQ.wrongTracker << " | " << gQ.wrongBaseline << " | |\n";
    o << "| false \"found\" per 10,000 card-free frames | <= 1 | " << Fmt("%.1f", per10kT) << " (" << gQ.falseTracker << " in "
      << gQ.negFramesTracker << ") | " << Fmt("%.1f", per10kB) << " (" << gQ.falseBaseline << " in " << gQ.negFramesBaseline << ") | |\n";
    o << "| tracked frames with mean corner error <= 5 px | >= 90 % | " << Pct(gQ.within5, gQ.trackedFrames) << " of " << gQ.trackedFrames
      << " | | |\n";
    o << "| ... of those with the card wholly in view | | " << Pct(gQ.within5Full, gQ.trackedFull) << " of " << gQ.trackedFull << " | | |\n";
    o << "| still-card jitter, RMS px (mean / worst of 6) | <= 0.3 | " << Fmt("%.3f", mean(gQ.jitterTracker)) << " / "
      << Fmt("%.3f", maxD(gQ.jitterTracker)) << " | " << Fmt("%.3f", mean(gQ.jitterBaseline)) << " / " << Fmt("%.3f", maxD(gQ.jitterBaseline))
      << " | |\n";
    o << "| frames from leaving view to \"lost\": card removed (mean / max) | <= 3 | " << Fmt("%.2f", meanI(gQ.lostCut)) << " / "
      << maxI(gQ.lostCut) << " | 1 (no tracking) | |\n";
    o << "| ... card slid out of the frame (mean / max; 0 = lost while partly in view) | <= 3 | " << Fmt("%.2f", meanI(gQ.lostSlide))
      << " / " << maxI(gQ.lostSlide) << " | 1 (no tracking) | |\n";
    auto first = [&](const char* key) { return gSamples[key].empty() ? 0.0 : gSamples[key].front(); };
    auto allFour = [&](const char* key) {
        const auto& v = gSamples[key];
        // The exact comparison with 4.0 works because the samples are small whole numbers stored
        // as doubles.
        return Pct(double(std::count(v.begin(), v.end(), 4.0)), double(v.size()));
    };
    // The speed-up divides by at least 1e-6, so a missing tracker measurement does not cause a
    // division by zero.
    o << "| time per frame, 4 cards in view, median / p95 ms (frames with all 4 found) | median <= 10 | " << Fmt("%.2f", four.median) << " / "
      << Fmt("%.2f", four.p95) << " (" << allFour("four_tracker_found") << ") | " << Fmt("%.2f", fourB.median) << " / " << Fmt("%.2f", fourB.p95)
      << " (" << allFour("four_baseline_found") << ", " << first("four_baseline_features") << " features) | " << Fmt("%.1fx faster", fourB.median / std::max(1e-6, four.median)) << " |\n";
    o << "| time per frame, new card detected, median / p95 ms (frames where it was found, of 120) | median <= 30 | " << Fmt("%.2f", fresh.median)
      << " / " << Fmt("%.2f", fresh.p95) << " (" << fresh.n << ") | " << Fmt("%.2f", freshB.median) << " / " << Fmt("%.2f", freshB.p95) << " ("
      << freshB.n << ") | " << Fmt("%.1fx faster", freshB.median / std::max(1e-6, fresh.median)) << " |\n";
    o << "| detection time, 1,000 cards / 10 cards (median ms) | <= 2x | " << Fmt("%.2f", d1000.median) << " / " << Fmt("%.2f", d10.median)
      << " = " << Fmt("%.2fx", d1000.median / std::max(1e-6, d10.median)) << " (found " << first("detect1000_found") << " / "
      << first("detect10_found") << " of " << first("detect10_trials") << ") | | |\n";

    o << "\nRecognition within 5 frames by coverage (rows) and tilt (columns), tracker / baseline, % of " << gOpt.trials
      << " trials each (fewer in brackets where the whole card fits the frame only in some poses):\n\n";
    o << "| coverage |";
    for (double t : kTilts) o << " " << Fmt("%.0f deg", t) << " |";
    o << "\n|---|";
    for (std::size_t i = 0; i < kTilts.size(); ++i) o << "---|";
    o << "\n";
    for (std::size_t ci = 0; ci < kCoverages.size(); ++ci) {
        o << "| " << Fmt("%.0f %%", kCoverages[ci] * 100) << " |";
        for (std::size_t ti = 0; ti < kTilts.size(); ++ti) {
            const Cell& c = gQ.recognition[{int(ci), int(ti)}];
            // No pose at this coverage and tilt kept the whole card in the frame, so there is no
            // rate to print.
            if (c.trials == 0) {
                o << " does not fit |";
                continue;
            }
            o << " " << Fmt("%.0f", 100.0 * c.tracker / c.trials) << " / " << Fmt("%.0f", 100.0 * c.baseline / c.trials);
            if (c.unplaceable > 0) o << " (" << c.trials << ")";
            o << " |";
        }
        o << "\n";
    }
    return o.str();
}

}  // namespace

int main(int argc, char** argv) {
    // One core: OpenCV's own threads off, and the process kept on the CPU it started on.
    cv::setNumThreads(1);
    // The affinity is set before the fixture and the benchmarks start; threads created later
    // inherit it, so they would stay on this CPU too.
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);

    // Arguments not known here are collected behind the program name and passed on to Google
    // Benchmark.
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options take effect from left to right, so a --trials written after --quick replaces its
        // 20 condition trials.
        if (a == "--quick") {
            gOpt.trials = 4;
            gOpt.negatives = 1000;
            gOpt.baselineNegatives = 100;
            gOpt.accuracyFrames = 300;
            gOpt.conditionTrials = 20;
            gOpt.conditionNegatives = 200;
        } else if (a == "--timing-only") {
            gOpt.timingOnly = true;
        } else if (a == "--conditions-only") {
            gOpt.conditionsOnly = true;
        } else if (a == "--family" && i + 1 < argc) {
            // The check for a following argument keeps argv[++i] inside the array; a last option
            // without its value falls through to the benchmark flags.
            std::stringstream list(argv[++i]);
            std::string name;
            while (std::getline(list, name, ',')) {
                SyntheticCondition c;
                if (!ParseSyntheticCondition(name, c)) {
                    std::fprintf(stderr, "bench_tracking: unknown condition family \"%s\" (one of:", name.c_str());
                    for (int f = 0; f < kSyntheticConditionCount; ++f) std::fprintf(stderr, " %s", SyntheticConditionName(SyntheticCondition(f)));
                    std::fprintf(stderr, ")\n");
                    return 2;
                }
                gOpt.families.push_back(c);
            }
        } else if (a == "--trials" && i + 1 < argc) {
            gOpt.conditionTrials = std::atoi(argv[++i]);
            // atoi() returns 0 for text that is not a number, so this catches typing errors as
            // well as zero and negative values.
            if (gOpt.conditionTrials <= 0) {
                std::fprintf(stderr, "bench_tracking: --trials needs a positive number\n");
                return 2;
            }
        } else if (a == "--dump" && i + 1 < argc) {
            gOpt.dumpDir = argv[++i];
        } else if (a == "--table" && i + 1 < argc) {
            gOpt.tableFile = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());

    // Builds the databases now, so that the time this takes counts neither towards the progress
    // messages nor towards the first benchmark.
    Fx();
    auto t0 = Clock::now();
    if (!gOpt.timingOnly) {
        RunConditions();
        std::fprintf(stderr, "condition families done (%.0f s)\n", Ms(t0, Clock::now()) / 1000);
        // The condition table needs neither the baseline nor the timed runs, so it is printed and
        // the program ends here.
        if (gOpt.conditionsOnly) {
            std::string table = ConditionTable();
            std::printf("\n%s", table.c_str());
            if (!gOpt.tableFile.empty()) std::ofstream(gOpt.tableFile) << table;
            return 0;
        }
        RunRecognition();
        std::fprintf(stderr, "recognition done (%.0f s)\n", Ms(t0, Clock::now()) / 1000);
        RunNegatives();
        std::fprintf(stderr, "card-free frames done (%.0f s)\n", Ms(t0, Clock::now()) / 1000);
        RunAccuracy();
        RunJitter();
        RunLost();
        std::fprintf(stderr, "accuracy, jitter and loss done (%.0f s)\n", Ms(t0, Clock::now()) / 1000);
    }

    // The iteration counts are fixed and not left to the library: the table names 120 frames for
    // the new-card row, and the four-card scene has paths only up to frame 600.
    benchmark::RegisterBenchmark("FourCardsTracked/Tracker", BM_FourCardsTracked_Tracker)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FourCardsTracked/Baseline", BM_FourCardsTracked_Baseline)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NewCardDetected/Tracker", BM_NewCardDetected_Tracker)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("NewCardDetected/Baseline", BM_NewCardDetected_Baseline)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Detection/10Cards", BM_Detection_10Cards)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Detection/1000Cards", BM_Detection_1000Cards)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);
    // Fills gSamples as it goes, so it has to run before Table() is called below.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::string table = Table() + "\nBy condition family (" + std::to_string(gOpt.conditionTrials) + " trials of 35 frames each):\n\n" + ConditionTable();
    std::printf("\n%s", table.c_str());
    if (!gOpt.tableFile.empty()) std::ofstream(gOpt.tableFile) << table;
    return 0;
}
