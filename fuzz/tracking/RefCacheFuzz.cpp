// One input as the card database cache of a small fixed database (see RefCacheSetup.h for how
// the input becomes the file). Whatever the file holds, the database is either loaded from it,
// with every feature usable, or rebuilt with exactly the features a fresh build gives; a tracker
// then runs on one frame showing a card.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <opencv2/imgproc.hpp>

#include "../common/FuzzSupport.h"
#include "RefCacheSetup.h"
#include "platform/folders/FileUtil.h"
#include "platform/tracking/ReferenceDatabase.h"
#include "platform/tracking/Tracker.h"

namespace {

// Costly state built once and shared by all inputs: the cards, a database built from them as the
// yardstick, and the frame to track. The constructor relies on targets being filled by its member
// initialiser before real.Build runs.
struct Fixture {
    std::vector<platform::ReferenceTarget> targets = refcache::Targets();
    platform::ReferenceDatabase real;
    // Holds the whole real cache file, up to the 1 GiB read limit; CacheBytes takes only its first
    // kHeaderBytes.
    std::string realHeader;
    std::filesystem::path cacheDir;
    platform::CameraFrame frame;

    Fixture() {
        fuzz_support::Quiet();
        real.Build(targets, fuzz_support::Scratch() / "real", refcache::Params());
        realHeader = platform::ReadFile(real.CacheFile(), std::size_t(1) << 30).value_or(std::string());
        cacheDir = fuzz_support::Scratch() / "cache";
        std::filesystem::create_directories(cacheDir);
        // The first card, a little turned, in a grey frame.
        frame.image = cv::Mat(240, 320, CV_8UC1, cv::Scalar(90));
        const cv::Mat& card = targets[0].picture;
        // Both corner lists go top left, top right, bottom right, bottom left, and must keep the
        // same order. The 200 by 280 card thus lands in a slightly skewed quadrilateral, from x
        // 100 to 215 and y 30 to 200, inside the 320 by 240 frame.
        const cv::Point2f from[4] = {{0, 0}, {float(card.cols), 0}, {float(card.cols), float(card.rows)}, {0, float(card.rows)}};
        const cv::Point2f to[4] = {{110, 30}, {215, 40}, {205, 200}, {100, 190}};
        // BORDER_TRANSPARENT leaves pixels outside the card untouched, so the grey background of
        // 90 survives.
        cv::warpPerspective(card, frame.image, cv::getPerspectiveTransform(from, to), frame.image.size(),
                            cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "reference cache: %s\n", what);
    std::abort();
}

bool Finite(float v) { return std::isfinite(v); }

// Checks a database accepted from the fuzzed file. Feature values may differ from the real ones,
// so only sizes, ranges and finiteness are tested. The card count comes first because the loop
// below indexes both target lists with the same i.
void CheckLoaded(const platform::ReferenceDatabase& db, const Fixture& f) {
    const auto& targets = db.Targets();
    if (targets.size() != f.real.Targets().size()) Fail("loaded a different number of cards");
    if (db.Descriptors().rows != db.FeatureCount() || db.Descriptors().cols != platform::BinaryIndex::kDescriptorBytes)
        Fail("descriptors do not match the features");
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto& t = targets[i];
        if (t.thumbnail.size() != f.real.Targets()[i].thumbnail.size()) Fail("thumbnail of another size loaded");
        // With 300 features, a card starting at 290 may own 10 of them, but not 11.
        if (t.firstFeature < 0 || t.featureCount < 0 || t.firstFeature + t.featureCount > db.FeatureCount())
            Fail("card features outside the database");
    }
    for (int i = 0; i < db.FeatureCount(); ++i) {
        const auto& p = db.Point(i);
        const auto& s = db.Shape(i);
        if (!Finite(p.x) || !Finite(p.y) || !Finite(s[0]) || !Finite(s[1])) Fail("feature with a value that is not a number loaded");
        if (db.Owner(i) < 0 || db.Owner(i) >= int(targets.size())) Fail("feature of no card loaded");
    }
}

// A rebuild must match the fixture exactly, floating point included, so Build has to be
// deterministic for equal targets and parameters. Equal counts are established before both
// databases are indexed together.
void CheckRebuilt(const platform::ReferenceDatabase& db, const Fixture& f) {
    if (db.FeatureCount() != f.real.FeatureCount()) Fail("rebuilt with other features");
    for (int i = 0; i < db.FeatureCount(); ++i)
        if (db.Point(i) != f.real.Point(i) || db.Owner(i) != f.real.Owner(i)) Fail("rebuilt with other features");
    // The comparison yields a mask that is nonzero wherever an element differs, so a count of zero
    // means identical descriptors.
    if (cv::countNonZero(db.Descriptors() != f.real.Descriptors()) != 0) Fail("rebuilt with other descriptors");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and reused afterwards, which keeps later inputs fast.
    static Fixture f;
    const std::string bytes = refcache::CacheBytes(data, size, f.realHeader);
    // The name comes from the real cache file, since Build gets the same targets and parameters
    // and only the folder differs. The file is written anew for each input, so nothing left by the
    // previous one is read.
    if (!platform::WriteFileAtomic(f.cacheDir / f.real.CacheFile().filename(), bytes)) Fail("scratch file not written");

    auto db = std::make_shared<platform::ReferenceDatabase>();
    db->Build(f.targets, f.cacheDir, refcache::Params());
    if (db->LoadedFromCache()) CheckLoaded(*db, f);
    else CheckRebuilt(*db, f);

    platform::Tracker tracker;
    tracker.SetDatabase(db);
    platform::CameraFrame frame = f.frame;
    tracker.Process(frame);
    return 0;
}
