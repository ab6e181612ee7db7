/*
 * Supplies the tracking tests with pictures, temporary folders, synthetic scenarios and running
 * services. A test places a card with StillCard(), wraps it in Scenario() and can measure reported
 * corners with CornerError(). Pictures and targets both follow CardNames(), so an index into
 * CardPictures() matches the target StartedService() adds at that position.
 */
#include "TrackingTestSupport.h"

#include <random>

#include <opencv2/imgcodecs.hpp>

namespace trackingtest {

namespace fs = std::filesystem;

// The files are read on the first call only. cv::imread gives an empty Mat for a file it cannot
// read, so later indices do not shift. Callers get their own vector, but its Mats share pixels
// with the cached ones: clone before drawing on one.
std::vector<cv::Mat> CardPictures() {
    static const std::vector<cv::Mat> pictures = [] {
        std::vector<cv::Mat> out;
        for (const auto& name : CardNames()) out.push_back(cv::imread((CardsDir() / (name + ".png")).string(), cv::IMREAD_COLOR));
        return out;
    }();
    return pictures;
}

std::vector<cv::Mat> DeskPictures() { return platform::LoadPictures(CardsDir() / "backgrounds"); }

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("kestrel-tracking-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

platform::SyntheticCard StillCard(int picture, double x, double y, double coverage, double tiltDeg, double rollDeg, int from, int to) {
    platform::SyntheticCard card;
    card.picture = picture;
    platform::SyntheticKey a;
    a.frame = from;
    a.x = x;
    a.y = y;
    a.coverage = coverage;
    a.tiltDeg = tiltDeg;
    a.tiltAxisDeg = 30;
    a.rollDeg = rollDeg;
    platform::SyntheticKey b = a;
    b.frame = to;
    card.keys = {a, b};
    return card;
}

platform::SyntheticScenario Scenario(int frames, std::vector<platform::SyntheticCard> cards, int background) {
    platform::SyntheticScenario s;
    s.size = kFrameSize;
    s.frames = frames;
    s.background = background;
    s.effects.noiseSigma = 2.0;
    s.cards = std::move(cards);
    return s;
}

// Corners are paired by index, so both sides must list them in the same order.
double CornerError(const platform::CardCorners& reported, const std::array<cv::Point2f, 4>& truth) {
    double e = 0;
    for (int i = 0; i < 4; ++i) e += cv::norm(reported[i] - truth[i]);
    return e / 4;
}

std::unique_ptr<platform::TrackingService> StartedService(const fs::path& cacheDir) {
    platform::TrackingOptions options;
    options.cacheDir = cacheDir;
    return StartedService(options);
}

std::unique_ptr<platform::TrackingService> StartedService(platform::TrackingOptions options) {
    options.logEvents = false;
    options.paceFrames = false;  // no test waits on the real clock
    auto service = std::make_unique<platform::TrackingService>(options);
    for (const auto& name : CardNames()) service->AddTarget(name, CardsDir() / (name + ".png"), 0.063);
    service->Start();
    return service;
}

}  // namespace trackingtest
