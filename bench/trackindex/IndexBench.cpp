// The descriptor index against brute force on the descriptors of synthetic camera frames: the
// share of brute force's nearest matches the index finds (recall) and the time per query, for a
// database of 10 cards and one of 1,000, with today's index and the variants given, in one run.
//
//   bench_index [--quick] [--small] [--frames N] [--variant TABLES:KEYBITS ...]
// (a variant: that many tables, keys that many bits longer than before)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "../common/ExtraCards.h"
#include "CardArt.h"
#include "platform/tracking/BinaryIndex.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/ReferenceDatabase.h"
#include "platform/tracking/SyntheticCamera.h"
#include "platform/tracking/Tracker.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

constexpr int kMaxDistance = 64;  // as the tracker asks

ReferenceDatabase Database(const std::vector<cv::Mat>& pictures, const ReferenceParams& params = {}) {
    std::vector<ReferenceTarget> targets;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        ReferenceTarget t;
        t.name = "card" + std::to_string(i);
        t.picture = ToGrey(pictures[i]);
        targets.push_back(std::move(t));
    }
    ReferenceDatabase db;
    db.Build(std::move(targets), KESTREL_BENCH_CACHE_DIR, params);
    return db;
}

// Frame descriptors as the tracker computes them, from random scenarios of cards over desks,
// with the card (picture index, or -1 for the desk) and picture point each one truly shows.
struct Queries {
    cv::Mat descriptors;
    std::vector<int> picture;
    std::vector<cv::Point2f> at;
};

Queries MakeQueries(const std::vector<cv::Mat>& pictures, const std::vector<cv::Mat>& desks, int frames) {
    auto orb = cv::ORB::create(1500, 1.3f, 6, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    Queries out;
    std::vector<cv::Mat> rows;
    for (int f = 0; f < frames; ++f) {
        SyntheticScenario s = SyntheticScenario::Random(std::uint32_t(1000 + f), int(pictures.size()), 400, {640, 480});
        s.background = f % std::max<int>(1, int(desks.size()));
        SyntheticCamera camera(pictures, desks, s);
        CameraFrame frame;
        std::vector<SyntheticTruth> truth;
        camera.Render(100 + 37 * f % 250, frame, truth);
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb->detectAndCompute(ToGrey(frame.image), cv::noArray(), kps, desc);
        if (desc.empty()) continue;
        rows.push_back(desc);
        std::vector<std::pair<int, cv::Matx33d>> onFrame;  // picture, frame to picture
        for (const auto& t : truth) {
            if (!t.inScene) continue;
            cv::Size ps = camera.PictureSize(t.picture);
            std::vector<cv::Point2f> src = {{-0.5f, -0.5f}, {ps.width - 0.5f, -0.5f}, {ps.width - 0.5f, ps.height - 0.5f}, {-0.5f, ps.height - 0.5f}};
            std::vector<cv::Point2f> dst(t.corners.begin(), t.corners.end());
            onFrame.emplace_back(t.picture, cv::Matx33d(cv::getPerspectiveTransform(dst, src)));
        }
        for (const auto& kp : kps) {
            int picture = -1;
            cv::Point2f at;
            for (const auto& [pic, h] : onFrame) {  // later cards lie on top
                cv::Vec3d p = h * cv::Vec3d(kp.pt.x, kp.pt.y, 1);
                cv::Size ps = camera.PictureSize(pic);
                cv::Point2f q(float(p[0] / p[2]), float(p[1] / p[2]));
                if (p[2] > 0 && q.x >= 0 && q.y >= 0 && q.x < ps.width && q.y < ps.height) {
                    picture = pic;
                    at = q;
                }
            }
            out.picture.push_back(picture);
            out.at.push_back(at);
        }
    }
    cv::vconcat(rows, out.descriptors);
    return out;
}

// Nearest entry and its distance, by brute force.
std::vector<std::pair<int, int>> BruteForceNearest(const cv::Mat& queries, int count, const cv::Mat& refs) {
    std::vector<std::pair<int, int>> out(std::size_t(count), {-1, kMaxDistance + 1});
    for (int q = 0; q < count; ++q) {
        for (int r = 0; r < refs.rows; ++r) {
            int d = BinaryIndex::Distance(queries.ptr(q), refs.ptr(r));
            if (d < out[std::size_t(q)].second) out[std::size_t(q)] = {r, d};
        }
    }
    return out;
}

struct Result {
    double recall = 0, recallCorrect = 0, usPerQuery = 0;
};

// A match is correct when it is of the card under the feature, within a few picture pixels of
// where the feature truly lies on it.
bool Correct(const ReferenceDatabase& db, const Queries& q, int query, int entry) {
    constexpr float kNearPx = 12;  // picture pixels (the pictures are about 2.6 times the reference's scale)
    return entry >= 0 && db.Owner(entry) == q.picture[std::size_t(query)] && cv::norm(db.Point(entry) - q.at[std::size_t(query)]) < kNearPx;
}

Result Measure(const ReferenceDatabase& db, const Queries& q, int count, const std::vector<std::pair<int, int>>& truth,
               const BinaryIndex::Params& params, int repeats) {
    BinaryIndex index;
    index.Build(db.Descriptors(), params);
    Result r;
    int found = 0, wanted = 0, foundCorrect = 0, wantedCorrect = 0;
    BinaryIndex::Match m[4];
    for (int i = 0; i < count; ++i) {
        const auto [bfEntry, bfDistance] = truth[std::size_t(i)];
        if (bfDistance > kMaxDistance) continue;
        index.Query(q.descriptors.ptr(i), kMaxDistance, m, 4);
        ++wanted;
        found += m[0].index >= 0 && m[0].distance == bfDistance;
        if (Correct(db, q, i, bfEntry)) {
            ++wantedCorrect;
            foundCorrect += Correct(db, q, i, m[0].index);
        }
    }
    r.recall = wanted ? double(found) / wanted : 0;
    r.recallCorrect = wantedCorrect ? double(foundCorrect) / wantedCorrect : 0;
    std::vector<double> times;
    for (int rep = 0; rep < repeats; ++rep) {
        auto t0 = Clock::now();
        int sink = 0;
        for (int i = 0; i < count; ++i) {
            index.Query(q.descriptors.ptr(i), kMaxDistance, m, 4);
            sink += m[0].index;
        }
        times.push_back(Ms(t0, Clock::now()) * 1000.0 / count);
        if (sink == 42) std::fprintf(stderr, " ");
    }
    std::sort(times.begin(), times.end());
    r.usPerQuery = times[times.size() / 2];
    return r;
}

// The index as it was before: 12 tables at every size, keys one bit shorter than log2 of the size.
BinaryIndex::Params BaselineParams(int entries) {
    BinaryIndex::Params p;
    p.keyBits = std::clamp(int(std::lround(std::log2(std::max(entries, 2)))) - 1, 12, 22);
    p.tables = 12;
    return p;
}

// Detection time on frames with cards, the tracker starting afresh on each (so that every frame
// is a detection), with the database's index built by `params`. Frames alternate between the
// trackers, so the machine's load falls on both alike.
struct DetectionTimes {
    std::vector<double> detect, features, match, verify;
    int found = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void TimeDetection(const std::vector<std::shared_ptr<const ReferenceDatabase>>& dbs, const std::vector<TrackerOptions>& options,
                   const std::vector<cv::Mat>& pictures, const std::vector<cv::Mat>& desks, int frames, std::vector<DetectionTimes>& out) {
    std::vector<std::unique_ptr<Tracker>> trackers;
    for (std::size_t i = 0; i < dbs.size(); ++i) {
        const auto& db = dbs[i];
        trackers.push_back(std::make_unique<Tracker>(options[i]));
        trackers.back()->SetDatabase(db);
    }
    out.assign(dbs.size(), {});
    for (int f = 0; f < frames; ++f) {
        SyntheticScenario s = SyntheticScenario::Random(std::uint32_t(5000 + f), int(pictures.size()), 400, {640, 480});
        s.background = f % std::max<int>(1, int(desks.size()));
        SyntheticCamera camera(pictures, desks, s);
        CameraFrame frame;
        std::vector<SyntheticTruth> truth;
        camera.Render(60 + 53 * f % 300, frame, truth);
        for (int rep = 0; rep < 3; ++rep)
            for (std::size_t i = 0; i < trackers.size(); ++i) {
                trackers[i]->Reset();
                TrackerResult r = trackers[i]->Process(frame);
                if (!r.stats.detectionRan) continue;
                out[i].detect.push_back(r.stats.detectMs);
                out[i].features.push_back(r.stats.featuresMs);
                out[i].match.push_back(r.stats.matchMs);
                out[i].verify.push_back(r.stats.verifyMs);
                if (rep == 0) out[i].found += int(r.events.size());
            }
    }
}

struct Variant {
    std::string name;
    std::function<BinaryIndex::Params(int)> params;
};

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, small = false;  // --small: the 10-card database only
    int frames = 24;
    std::vector<std::pair<int, int>> extraVariants;  // tables, key bits added
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick") quick = true;
        else if (a == "--small") small = true;
        else if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (int t, b; a == "--variant" && i + 1 < argc && std::sscanf(argv[i + 1], "%d:%d", &t, &b) == 2) {
            extraVariants.emplace_back(t, b);
            ++i;
        }
        else {
            std::fprintf(stderr, "usage: bench_index [--quick] [--small] [--frames N] [--variant TABLES:KEYBITS ...]\n");
            return 2;
        }
    }
    if (quick) frames = std::min(frames, 8);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    fs::path cards = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "cards";
    std::vector<cv::Mat> pictures = LoadPictures(cards), desks = LoadPictures(cards / "backgrounds");
    std::vector<cv::Mat> ten(pictures.begin(), pictures.begin() + std::min<std::size_t>(10, pictures.size()));
    std::vector<cv::Mat> thousand = ten;
    for (auto& card : bench_cards::LoadExtraCards(KESTREL_BENCH_CACHE_DIR)) thousand.push_back(card.picture);
    const Queries queries = MakeQueries(ten, desks, frames);
    std::printf("%d query descriptors from %d synthetic frames\n\n", queries.descriptors.rows, frames);

    std::vector<Variant> variants = {
        {"before: 12 tables", [](int n) { return BaselineParams(n); }},
        {"the tracker's index", [](int n) { return BinaryIndex::ParamsFor(n); }},
    };
    for (const auto& [tables, bits] : extraVariants) {
        char name[64];
        std::snprintf(name, sizeof name, "%d tables, keys %+d bits", tables, bits);
        int t = tables, b = bits;
        variants.push_back({name, [=](int n) {
                                BinaryIndex::Params params = BaselineParams(n);
                                params.tables = t;
                                params.keyBits += b;
                                return params;
                            }});
    }
    std::printf("| database | index | entries | nearest found (<= %d bits) | correct matches found | us per query |\n", kMaxDistance);
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& [label, pics] : {std::pair<const char*, const std::vector<cv::Mat>*>{"10 cards", &ten},
                                      std::pair<const char*, const std::vector<cv::Mat>*>{"1,000 cards", &thousand}}) {
        if (small && pics == &thousand) continue;
        ReferenceDatabase db = Database(*pics);
        // Brute force over a million entries is slow: fewer queries there.
        const int count = db.FeatureCount() > 100000 ? std::min(queries.descriptors.rows, quick ? 1500 : 6000) : queries.descriptors.rows;
        auto truth = BruteForceNearest(queries.descriptors, count, db.Descriptors());
        for (const auto& v : variants) {
            Result r = Measure(db, queries, count, truth, v.params(db.FeatureCount()), quick ? 3 : 7);
            std::printf("| %s | %s | %d | %.1f %% | %.1f %% | %.2f |\n", label, v.name.c_str(), db.FeatureCount(), 100 * r.recall,
                        100 * r.recallCorrect, r.usPerQuery);
        }
    }

    // Detection with the 10-card database: as it was (no finer view of the pictures, the index
    // before, plain RANSAC on each candidate), then with each index.
    auto base = std::make_shared<ReferenceDatabase>(Database(ten));
    std::vector<std::shared_ptr<const ReferenceDatabase>> dbs;
    std::vector<TrackerOptions> options;
    std::vector<std::string> names;
    {
        // As it was: no finer face-on view of the pictures either.
        ReferenceParams plain;
        plain.detailFeatures = 0;
        auto db = std::make_shared<ReferenceDatabase>(Database(ten, plain));
        db->SetIndexParams(BaselineParams(db->FeatureCount()));
        dbs.push_back(db);
        TrackerOptions before;
        before.quickCandidateFit = false;
        options.push_back(before);
        names.push_back("before: 400-pixel reference, 12 tables, plain RANSAC");
        auto fast = std::make_shared<ReferenceDatabase>(Database(ten, plain));
        fast->SetIndexParams(BinaryIndex::ParamsFor(fast->FeatureCount()));
        dbs.push_back(fast);
        options.emplace_back();
        names.push_back("400-pixel reference, the tracker's index and fit");
    }
    for (const auto& v : variants) {
        auto db = std::make_shared<ReferenceDatabase>(*base);
        db->SetIndexParams(v.params(db->FeatureCount()));
        dbs.push_back(db);
        options.emplace_back();
        names.push_back(v.name);
    }
    std::vector<DetectionTimes> times;
    TimeDetection(dbs, options, ten, desks, quick ? 20 : 80, times);
    std::printf("\nDetection, 10 cards, median ms of %zu frames with cards (tracker reset before each):\n\n", times[0].detect.size());
    std::printf("| index | detection | features | matching and clustering | verification | cards found |\n|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < times.size(); ++i)
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %d |\n", names[i].c_str(), Median(times[i].detect), Median(times[i].features),
                    Median(times[i].match), Median(times[i].verify), times[i].found);
    return 0;
}
