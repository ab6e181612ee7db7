#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "TrackingTestSupport.h"
#include "platform/log/Log.h"
#include "platform/tracking/ReferenceDatabase.h"

using namespace platform;
using namespace trackingtest;
namespace fs = std::filesystem;

namespace {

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

bool SameFeatures(const ReferenceDatabase& a, const ReferenceDatabase& b) {
    if (a.FeatureCount() != b.FeatureCount() || a.Targets().size() != b.Targets().size()) return false;
    for (int i = 0; i < a.FeatureCount(); ++i)
        if (a.Point(i) != b.Point(i) || a.Owner(i) != b.Owner(i)) return false;
    return cv::countNonZero(a.Descriptors() != b.Descriptors()) == 0;
}

using Damage = std::function<void(const fs::path&)>;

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
    EXPECT_EQ(cv::countNonZero(first.Targets()[0].thumbnail != second.Targets()[0].thumbnail), 0);
}

TEST(ReferenceDatabase, ChangedPicturesGetTheirOwnCache) {
    TempDir cache;
    ReferenceDatabase original;
    original.Build(Targets(2), cache.Path());

    auto changed = Targets(2);
    cv::circle(changed[1].picture, {200, 300}, 40, cv::Scalar(0), cv::FILLED);
    ReferenceDatabase edited;
    edited.Build(changed, cache.Path());
    EXPECT_FALSE(edited.LoadedFromCache());
    EXPECT_NE(edited.CacheFile(), original.CacheFile());

    auto renamed = Targets(2);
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
    const std::vector<std::pair<const char*, Change>> changes = {
        {"reference height", [](ReferenceParams& p) { p.referenceHeight = 360; }},
        {"face-on features", [](ReferenceParams& p) { p.frontalFeatures = 400; }},
        {"tilted features", [](ReferenceParams& p) { p.tiltedFeatures = 120; }},
        {"one tilt fewer", [](ReferenceParams& p) { p.tiltsDeg.pop_back(); }},
        {"another tilt", [](ReferenceParams& p) { p.tiltsDeg.back() = 60; }},
        {"plainness limit", [](ReferenceParams& p) { p.minFeatures = 200; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        ReferenceParams params = defaults;
        change(params);
        ReferenceDatabase changed;
        changed.Build(Targets(1), cache.Path(), params);
        EXPECT_FALSE(changed.LoadedFromCache());
        EXPECT_NE(changed.CacheFile(), original.CacheFile());
        ReferenceDatabase again;
        again.Build(Targets(1), cache.Path(), params);
        EXPECT_TRUE(again.LoadedFromCache()) << "the same parameters again load the cache";
        EXPECT_TRUE(SameFeatures(changed, again));
    }
}

TEST(ReferenceDatabase, DamagedCacheIsRebuilt) {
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

        platform::ScopedLogCapture log;
        ReferenceDatabase rebuilt;
        rebuilt.Build(Targets(1), cache.Path());
        EXPECT_FALSE(rebuilt.LoadedFromCache());
        EXPECT_EQ(log->Texts(LogLevel::Warning),
                  std::vector<std::string>{"Card database cache is unreadable, rebuilding: " + good.CacheFile().string()});
        EXPECT_TRUE(SameFeatures(good, rebuilt));

        // The rebuilt cache replaced the damaged one.
        ReferenceDatabase again;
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
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0].rfind("Card database cache could not be written: ", 0), 0u);
}

TEST(ReferenceDatabase, PlainPicturesAreNamedInAWarning) {
    ReferenceTarget plain;
    plain.name = "grey_card";
    plain.picture = cv::Mat(1039, 744, CV_8UC1, cv::Scalar(128));
    cv::rectangle(plain.picture, {100, 100, 500, 800}, cv::Scalar(90), cv::FILLED);  // four corners only
    auto targets = Targets(1);
    targets.push_back(plain);

    platform::ScopedLogCapture log;
    ReferenceDatabase db;
    db.Build(targets, {});
    ASSERT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0].rfind("Card picture too plain to track: grey_card (", 0), 0u);
    EXPECT_FALSE(db.Targets()[0].plain);
    EXPECT_TRUE(db.Targets()[1].plain);
}
