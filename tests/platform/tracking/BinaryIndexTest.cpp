/*
 * Holds the approximate search of BinaryIndex against exact answers, first on random 256-bit
 * descriptors and then on ORB features of a rendered camera frame. In the first test the right row
 * is known because each query is a stored row with a few bits flipped; in the second a linear scan
 * over the database's descriptors supplies the truth. Both tests let the index miss a share of the
 * matches, but a distance it reports may not be better than the true one.
 */
#include <gtest/gtest.h>
#include <opencv2/features2d.hpp>

#include "TrackingTestSupport.h"
#include "platform/tracking/BinaryIndex.h"
#include "platform/tracking/ReferenceDatabase.h"

using namespace platform;
using namespace trackingtest;

namespace {

// The start values stand for no match: 1 << 30 is above any distance of 256 bits, so the first row
// scanned replaces them, and an empty matrix leaves index at -1.
struct Nearest {
    int index = -1, distance = 1 << 30;
};

Nearest BruteForce(const cv::Mat& refs, const std::uint8_t* query) {
    Nearest best;
    for (int r = 0; r < refs.rows; ++r) {
        int d = BinaryIndex::Distance(refs.ptr(r), query);
        // With a strict comparison the lowest row wins a tie, so the row found here need not be
        // the one the index names for the same distance.
        if (d < best.distance) best = {r, d};
    }
    return best;
}

}  // namespace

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
            // Bit 77, for example, is bit 5 of byte 9, so the mask is 32. The same bit can be
            // drawn twice and flip back, which is why the distance is checked as at most 12 and
            // not exactly 12.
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

// The features of a camera frame showing two cards, against the database of the test cards: the
// index finds most of the nearest matches brute force finds (within the tracker's 64 bits), and
// nearly all of the close ones (within 40 bits, mostly true matches).
TEST(BinaryIndex, FindsMostNearestMatchesOfACameraFrame) {
    std::vector<ReferenceTarget> targets;
    auto pictures = CardPictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        ReferenceTarget t;
        t.name = CardNames()[i];
        t.picture = ToGrey(pictures[i]);
        targets.push_back(t);
    }
    ReferenceDatabase db;
    db.Build(targets, {});
    SyntheticCamera camera(pictures, DeskPictures(),
                           Scenario(1, {StillCard(0, 0.3, 0.5, 0.3, 30, 20, 0, 1), StillCard(2, 0.75, 0.45, 0.16, 50, -30, 0, 1)}));
    CameraFrame frame;
    ASSERT_TRUE(camera.Read(frame));
    auto orb = cv::ORB::create(1500, 1.3f, 6, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    std::vector<cv::KeyPoint> kps;
    cv::Mat queries;
    orb->detectAndCompute(ToGrey(frame.image), cv::noArray(), kps, queries);
    ASSERT_GT(queries.rows, 500);

    constexpr int kMax = 64, kClose = 40;
    int wanted = 0, found = 0, wantedClose = 0, foundClose = 0;
    for (int q = 0; q < queries.rows; ++q) {
        const Nearest truth = BruteForce(db.Descriptors(), queries.ptr(q));
        if (truth.distance > kMax) continue;
        BinaryIndex::Match m[1];
        db.Index().Query(queries.ptr(q), kMax, m, 1);
        // Queries without an answer pass through this check too, so an empty slot has to carry a
        // distance no smaller than the true one.
        ASSERT_GE(m[0].distance, truth.distance);  // never closer than the closest
        // Distances are compared instead of rows, because several descriptors can be equally near
        // and each of them is a right answer.
        const bool hit = m[0].index >= 0 && m[0].distance == truth.distance;
        ++wanted;
        found += hit;
        if (truth.distance <= kClose) {
            ++wantedClose;
            foundClose += hit;
        }
    }
    ASSERT_GT(wantedClose, 50);
    // Twelve tables found 47 % and 82 % here.
    EXPECT_GE(double(found) / wanted, 0.58);
    // The count asserted above keeps this share meaningful: with the smallest allowed 51 close
    // matches, 46 must be hits.
    EXPECT_GE(double(foundClose) / wantedClose, 0.9);
}
