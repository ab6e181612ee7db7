/*
 * Covers how ReferenceDatabase builds features from card pictures, keeps them in a cache file and
 * decides whether that file may be used again. Most tests follow one path: Build into a temporary
 * folder, change the input, the parameters or the file's bytes, Build again with a new object,
 * then look at LoadedFromCache, the warnings and the features. A rebuild has to give the same
 * features as the first build, so the comparison relies on building being repeatable. The
 * remaining tests look at matching in a big frame and at pictures with too little detail.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "TrackingTestSupport.h"
#include "platform/log/Log.h"
#include "platform/tracking/ReferenceDatabase.h"

using namespace platform;
using namespace trackingtest;
namespace fs = std::filesystem;

namespace {

// Every call gives the same names and pictures in the same order, which is what lets a second
// Build find the cache of the first. The count may not exceed the number of test cards.
std::vector<ReferenceTarget> Targets(int count) {
    std::vector<ReferenceTarget> targets;
    auto pictures = CardPictures();
    for (int i = 0; i < count; ++i) {
        ReferenceTarget t;
        t.name = CardNames()[std::size_t(i)];
        t.picture = ToGrey(pictures[std::size_t(i)]);
        t.physicalWidth = 0.063;
        targets.push_back(t);
    }
    return targets;
}

// Compares positions, owners and descriptors, but not patch shapes or thumbnails. The counts must
// be compared first: they keep the index i within both databases and give the descriptor matrices
// the same size, which OpenCV needs to compare them element by element.
bool SameFeatures(const ReferenceDatabase& a, const ReferenceDatabase& b) {
    if (a.FeatureCount() != b.FeatureCount() || a.Targets().size() != b.Targets().size()) return false;
    for (int i = 0; i < a.FeatureCount(); ++i)
        if (a.Point(i) != b.Point(i) || a.Owner(i) != b.Owner(i)) return false;
    return cv::countNonZero(a.Descriptors() != b.Descriptors()) == 0;
}

using Damage = std::function<void(const fs::path&)>;

// Reads the whole file, lets `change` edit the bytes in memory and writes them back. The inner
// block closes the reading stream before the same file is truncated, and binary mode keeps the
// bytes from being translated on the way.
void Rewrite(const fs::path& file, const std::function<void(std::string&)>& change) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    change(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(ReferenceDatabase, CacheIsWrittenThenLoadedForTheSamePictures) {
    TempDir cache;
    ReferenceDatabase first;
    first.Build(Targets(2), cache.Path());
    EXPECT_FALSE(first.LoadedFromCache());
    ASSERT_TRUE(fs::exists(first.CacheFile()));
    EXPECT_EQ(first.CacheFile().parent_path(), cache.Path());
    EXPECT_GT(first.FeatureCount(), 500);

    ReferenceDatabase second;
    second.Build(Targets(2), cache.Path());
    EXPECT_TRUE(second.LoadedFromCache());
    EXPECT_TRUE(SameFeatures(first, second));
    EXPECT_EQ(second.Targets()[1].name, CardNames()[1]);
    // Thumbnails are checked on their own because SameFeatures does not look at them.
    EXPECT_EQ(cv::countNonZero(first.Targets()[0].thumbnail != second.Targets()[0].thumbnail), 0);
}

TEST(ReferenceDatabase, ChangedPicturesGetTheirOwnCache) {
    TempDir cache;
    ReferenceDatabase original;
    original.Build(Targets(2), cache.Path());

    auto changed = Targets(2);
    // Only the second of the two pictures is touched, so a change in any one target has to lead to
    // another cache file.
    cv::circle(changed[1].picture, {200, 300}, 40, cv::Scalar(0), cv::FILLED);
    ReferenceDatabase edited;
    edited.Build(changed, cache.Path());
    EXPECT_FALSE(edited.LoadedFromCache());
    EXPECT_NE(edited.CacheFile(), original.CacheFile());

    auto renamed = Targets(2);
    // The pictures stay as they were: the name alone must be enough to keep the cache from being
    // used.
    renamed[0].name = "another";
    ReferenceDatabase other;
    other.Build(renamed, cache.Path());
    EXPECT_FALSE(other.LoadedFromCache());
}

TEST(ReferenceDatabase, ChangedParametersRebuildAndTheSameOnesLoad) {
    TempDir cache;
    const ReferenceParams defaults;
    ReferenceDatabase original;
    original.Build(Targets(1), cache.Path(), defaults);
    ASSERT_FALSE(original.LoadedFromCache());

    using Change = std::function<void(ReferenceParams&)>;
    // Each entry changes a single field of the defaults, so a parameter that had no influence on
    // the choice of cache file would show up under its own name. The two tilt entries use pop_back
    // and back, which need at least one tilt in the defaults.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"reference height", [](ReferenceParams& p) { p.referenceHeight = 360; }},
        {"face-on features", [](ReferenceParams& p) { p.frontalFeatures = 400; }},
        {"tilted features", [](ReferenceParams& p) { p.tiltedFeatures = 120; }},
        {"one tilt fewer", [](ReferenceParams& p) { p.tiltsDeg.pop_back(); }},
        {"another tilt", [](ReferenceParams& p) { p.tiltsDeg.back() = 60; }},
        {"plainness limit", [](ReferenceParams& p) { p.minFeatures = 200; }},
        {"detail height", [](ReferenceParams& p) { p.detailHeight = 800; }},
        {"no detail", [](ReferenceParams& p) { p.detailFeatures = 0; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        ReferenceParams params = defaults;
        change(params);
        ReferenceDatabase changed;
        changed.Build(Targets(1), cache.Path(), params);
        // All cases share one cache folder, so this also fails if a parameter set picks up the
        // file of an earlier case and not only that of the defaults.
        EXPECT_FALSE(changed.LoadedFromCache());
        EXPECT_NE(changed.CacheFile(), original.CacheFile());
        ReferenceDatabase again;
        again.Build(Targets(1), cache.Path(), params);
        EXPECT_TRUE(again.LoadedFromCache()) << "the same parameters again load the cache";
        EXPECT_TRUE(SameFeatures(changed, again));
    }
}

// A card filling most of a big frame: the features of the frame's finest scale find their
// places on the card.
TEST(ReferenceDatabase, ACardFillingABigFrameMatchesAtTheFinestScale) {
    ReferenceDatabase db;
    db.Build(Targets(3), {});
    SyntheticScenario scenario = Scenario(1, {StillCard(0, 0.5, 0.5, 0.45, 10, 5, 0, 1)});
    scenario.size = cv::Size(1280, 960);
    SyntheticCamera camera(CardPictures(), DeskPictures(), scenario);
    CameraFrame frame;
    ASSERT_TRUE(camera.Read(frame));
    const SyntheticTruth& truth = camera.Truth()[0];
    const cv::Size ps = camera.PictureSize(0);
    // Pixel centres lie on whole numbers, so the picture's outer edge runs from -0.5 to width -
    // 0.5. The corners start at the top left and go round clockwise, and must stand in the same
    // order as the truth's corners, or the mapping would turn or fold the card.
    const std::vector<cv::Point2f> pictureCorners = {{-0.5f, -0.5f}, {ps.width - 0.5f, -0.5f}, {ps.width - 0.5f, ps.height - 0.5f},
                                                     {-0.5f, ps.height - 0.5f}};
    const cv::Matx33d toPicture(cv::getPerspectiveTransform(std::vector<cv::Point2f>(truth.corners.begin(), truth.corners.end()), pictureCorners));

    // The tracker's features; only those of the finest scale.
    auto orb = cv::ORB::create(1500, 1.3f, 6, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    std::vector<cv::KeyPoint> kps;
    cv::Mat desc;
    orb->detectAndCompute(ToGrey(frame.image), cv::noArray(), kps, desc);
    int finest = 0, placed = 0;
    for (std::size_t i = 0; i < kps.size(); ++i) {
        // Octave 0 is the frame at full resolution; the five coarser levels of the pyramid are
        // left out because they would hide a failure at the finest one.
        if (kps[i].octave != 0) continue;
        const cv::Vec3d p = toPicture * cv::Vec3d(kps[i].pt.x, kps[i].pt.y, 1);
        // The mapping is a perspective one, so the first two values become pixels only after
        // division by the third.
        const cv::Point2f at(float(p[0] / p[2]), float(p[1] / p[2]));
        if (at.x < 0 || at.y < 0 || at.x >= ps.width || at.y >= ps.height) continue;  // the desk
        ++finest;
        BinaryIndex::Match m[1];
        db.Index().Query(desc.ptr(int(i)), 64, m, 1);
        // A feature counts as placed when its nearest descriptor belongs to card 0 and lies within
        // 12 picture pixels of where the true outline puts it. A match on the right card but in
        // the wrong spot is no use for a pose and does not count.
        if (m[0].index >= 0 && db.Owner(m[0].index) == 0 && cv::norm(db.Point(m[0].index) - at) < 12) ++placed;
    }
    // Guards the share below against a handful of features deciding it, and against a division by
    // zero.
    ASSERT_GT(finest, 200);
    // With the features of the 400-pixel reference alone, 2 of 430 found their place.
    EXPECT_GE(double(placed) / finest, 0.2);
}

TEST(ReferenceDatabase, DamagedCacheIsRebuilt) {
    // The kinds of damage reach different checks: too few bytes, none at all, the right length
    // with wrong content, foreign content, and a sound file with 64 bytes too many. An empty file
    // still exists, so it has to give the warning and not pass for a cache that was never written.
    const std::vector<std::pair<const char*, Damage>> damages = {
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"one byte flipped", [](const fs::path& f) { Rewrite(f, [](std::string& b) { b[b.size() / 3] ^= 0x5A; }); }},
        {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "this is not a card database"; }},
        {"longer", [](const fs::path& f) { Rewrite(f, [](std::string& b) { b.append(64, '\0'); }); }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        TempDir cache;
        ReferenceDatabase good;
        good.Build(Targets(1), cache.Path());
        damage(good.CacheFile());

        // The capture starts after the first build and the damage, so the list below holds only
        // what the rebuild logged.
        platform::ScopedLogCapture log;
        ReferenceDatabase rebuilt;
        rebuilt.Build(Targets(1), cache.Path());
        EXPECT_FALSE(rebuilt.LoadedFromCache());
        EXPECT_EQ(log->Texts(LogLevel::Warning),
                  std::vector<std::string>{"Card database cache is unreadable, rebuilding: " + good.CacheFile().string()});
        EXPECT_TRUE(SameFeatures(good, rebuilt));

        // The rebuilt cache replaced the damaged one.
        ReferenceDatabase again;
        // A third build is needed because the second one reports only that it did not load;
        // whether it also wrote a usable file shows here.
        again.Build(Targets(1), cache.Path());
        EXPECT_TRUE(again.LoadedFromCache());
    }
}

TEST(ReferenceDatabase, UnwritableCacheFolderStillGivesADatabase) {
    TempDir dir;
    std::ofstream(dir.Path() / "file") << "x";
    platform::ScopedLogCapture log;
    ReferenceDatabase db;
    db.Build(Targets(1), dir.Path() / "file" / "cache");  // a folder under a file cannot exist
    EXPECT_GT(db.FeatureCount(), 0);
    ASSERT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
    // rfind with position 0 tests for a prefix, since the rest of the line depends on the path.
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0].rfind("Card database cache could not be written: ", 0), 0u);
}

TEST(ReferenceDatabase, PlainPicturesAreNamedInAWarning) {
    ReferenceTarget plain;
    plain.name = "grey_card";
    plain.picture = cv::Mat(1039, 744, CV_8UC1, cv::Scalar(128));
    // The rectangle spans x 100 to 600 and y 100 to 900, well inside the 744 x 1039 picture, so
    // that its corners are all the detail there is.
    cv::rectangle(plain.picture, {100, 100, 500, 800}, cv::Scalar(90), cv::FILLED);  // four corners only
    auto targets = Targets(1);
    targets.push_back(plain);

    platform::ScopedLogCapture log;
    ReferenceDatabase db;
    db.Build(targets, {});
    ASSERT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0].rfind("Card picture too plain to track: grey_card (", 0), 0u);
    // The good card beside the plain one shows that the flag is set for each target by itself and
    // that a plain card does not stop the build.
    EXPECT_FALSE(db.Targets()[0].plain);
    EXPECT_TRUE(db.Targets()[1].plain);
}

// A cache whose checksum is right but whose values cannot be used (written by another program, or
// damaged before the checksum was taken) is rebuilt as well.
TEST(ReferenceDatabase, SealedCacheWithUnusableValuesIsRebuilt) {
    TempDir cache;
    ReferenceDatabase good;
    good.Build(Targets(1), cache.Path());
    std::string original;
    {
        std::ifstream in(good.CacheFile(), std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t n = std::size_t(good.FeatureCount());
    // The offsets are worked out backwards from the end of the file: 8 bytes of checksum, before
    // them the descriptors, then shapes, owners and points. Each feature takes 8 + 4 + 8 bytes in
    // those last three blocks, so the points begin 20 * n bytes before the descriptors. A change
    // to the file's layout has to be followed here, or the edits land in other fields.
    const std::size_t descriptors = original.size() - 8 - n * BinaryIndex::kDescriptorBytes;
    const std::size_t shapes = descriptors - n * sizeof(cv::Vec2f);
    const std::size_t owners = shapes - n * sizeof(int);
    const std::size_t points = owners - n * sizeof(cv::Point2f);
    // magic, version, hash, two counts, the name, four numbers and the plain flag, then the thumbnail
    const std::size_t thumbnail = 8 + 4 + 8 + 4 + 4 + 4 + CardNames()[0].size() + 16 + 1;
    // Copies as many bytes as the type of `value` has, so the type passed must match the field: a
    // float for a coordinate, an int for an owner. memcpy is used because the name's length can
    // leave these offsets unaligned.
    auto put = [](std::string& b, std::size_t at, auto value) { std::memcpy(b.data() + at, &value, sizeof value); };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // The edits hit the first, middle and last entries and both halves of a pair: `+ 4` selects
    // the second float, and `8 * (n - 1)` the last feature. Owner 7 is out of range because only
    // target 0 exists.
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> edits = {
        {"point not a number", [&](std::string& b) { put(b, points + 8 * (n / 2), nan); }},
        {"point far outside the picture", [&](std::string& b) { put(b, points + 4, 3.0e9f); }},
        {"patch size infinite", [&](std::string& b) { put(b, shapes + 8 * (n - 1) + 4, inf); }},
        {"patch angle not a number", [&](std::string& b) { put(b, shapes, nan); }},
        {"feature of no card", [&](std::string& b) { put(b, owners, 7); }},
        {"thumbnail turned (same bytes, other size)",
         [&](std::string& b) {
             // Swapping width and height leaves their product, and so the length of the file,
             // unchanged; only a check of the size itself can notice it.
             std::int32_t cols = 0, rows = 0;
             std::memcpy(&cols, b.data() + thumbnail, 4);
             std::memcpy(&rows, b.data() + thumbnail + 4, 4);
             put(b, thumbnail, rows);
             put(b, thumbnail + 4, cols);
         }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        // Starting from the untouched bytes keeps the edits from adding up, so each case fails for
        // its own reason.
        std::string bytes = original;
        edit(bytes);
        // The checksum covers everything before the last 8 bytes and must be taken after the edit.
        // Otherwise the file would be refused for its checksum, and the check on the values would
        // never be reached.
        put(bytes, bytes.size() - 8, ReferenceCacheChecksum(std::string_view(bytes).substr(0, bytes.size() - 8)));
        std::ofstream(good.CacheFile(), std::ios::binary | std::ios::trunc) << bytes;

        platform::ScopedLogCapture log;
        ReferenceDatabase rebuilt;
        rebuilt.Build(Targets(1), cache.Path());
        EXPECT_FALSE(rebuilt.LoadedFromCache());
        EXPECT_EQ(log->Texts(LogLevel::Warning),
                  std::vector<std::string>{"Card database cache is unreadable, rebuilding: " + good.CacheFile().string()});
        EXPECT_TRUE(SameFeatures(good, rebuilt));
    }

    // The resealed original itself still loads: the checksum is the one the reader checks.
    std::string bytes = original;
    // Without this control, a wrongly placed or wrongly computed checksum would make every case
    // above pass for the wrong reason.
    put(bytes, bytes.size() - 8, ReferenceCacheChecksum(std::string_view(bytes).substr(0, bytes.size() - 8)));
    std::ofstream(good.CacheFile(), std::ios::binary | std::ios::trunc) << bytes;
    ReferenceDatabase loaded;
    loaded.Build(Targets(1), cache.Path());
    EXPECT_TRUE(loaded.LoadedFromCache());
}
