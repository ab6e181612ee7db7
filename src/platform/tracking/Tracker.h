#pragma once
// The image-target tracker: follows the cards it tracks, then looks for new ones in the time
// left, verifies every candidate geometrically and by appearance, and reports found / updated /
// lost events with filtered corners and poses. Single-threaded; TrackingService adds a thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "platform/tracking/CameraSource.h"
#include "platform/tracking/FocalLengthEstimator.h"
#include "platform/tracking/LensMemory.h"
#include "platform/tracking/OneEuroFilter.h"
#include "platform/tracking/ReferenceDatabase.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

struct TrackerOptions {
    int maxInstances = 10;
    int frameFeatures = 1500;            // ORB features per detection
    int lostAfterMisses = 2;             // frames without a fit before a card is lost
    double frameBudgetMs = 10;           // detection runs when tracking left room for it ...
    int detectionInterval = 3;           // ... and at least every this many frames
    int refineInterval = 12;             // frames between re-alignments against the picture
    int minVotes = 8;                    // clustered matches a card needs to be verified
    int minInliers = 8;                  // homography inliers for a new card
    double minAppearance = 0.35;         // appearance check of a new card
    double minTrackAppearance = 0.15;    // ... of a tracked card
    double minCoverage = 0.004;          // smallest card (share of the frame) worth reporting
    double defaultFieldOfViewDeg = 60;   // when the frame carries no intrinsics
    double minFieldOfViewDeg = 15;       // lenses a card's pose may be fitted under (a range that
    double maxFieldOfViewDeg = 120;      // is not one, e.g. min > max, means the frame's lens only)
    FocalLengthEstimatorOptions lens;    // how views of cards give the camera's focal length
    bool quickCandidateFit = true;       // a candidate's homography by PROSAC-style sampling (false:
                                         // plain RANSAC, several times slower on clutter)
    OneEuroFilter::Params filter{1.5, 0.3, 1.0};
};

struct TrackerResult {
    std::vector<TrackingEvent> events;
    TrackingFrameStats stats;
};

class Tracker {
public:
    explicit Tracker(TrackerOptions options = {});
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    void SetDatabase(std::shared_ptr<const ReferenceDatabase> database);
    const ReferenceDatabase* Database() const { return database_.get(); }

    // Follows, detects and reports; events are in the order seen: losses and updates of cards
    // already tracked (oldest first), then new cards.
    TrackerResult Process(const CameraFrame& frame);

    std::vector<TrackedInstance> Instances() const;
    // Forgets every instance without reporting.
    void Reset();

    const TrackerOptions& Options() const { return options_; }

    // The camera's focal length in pixels as measured from the cards tracked so far (or a known
    // lens of this frame size); 0 until the views seen fix it.
    double FocalLengthEstimate() const { return focalEstimate_; }
    // True once the estimate comes from cards seen with this camera (not only a known lens).
    bool LensMeasured() const { return measured_; }
    cv::Size FrameSize() const { return frameSize_; }
    // Starts the lens estimate over (another camera); poses follow the frames' intrinsics again.
    void ForgetLens();
    // Lenses measured before with this camera: frames of one of these sizes start with its focal
    // length instead of the frames' intrinsics, until the cards seen give an estimate of their own.
    void SetKnownLenses(std::vector<KnownLens> lenses);

private:
    struct Instance;
    struct FrameContext;
    bool Follow(Instance& inst, FrameContext& ctx);
    void Detect(FrameContext& ctx, std::vector<TrackingEvent>& events, TrackingFrameStats& stats);
    bool Refine(Instance& inst, FrameContext& ctx, const cv::Matx33d& estimate);
    void AddFramePoints(Instance& inst, FrameContext& ctx, const CardCorners& quad);
    double Appearance(const Instance& inst, FrameContext& ctx, const cv::Matx33d& h) const;
    // Filters the corners and solves the pose; false when no lens gives one (the last pose stays).
    bool Publish(Instance& inst, const FrameContext& ctx, bool first);
    void AddLensView(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width, double height);
    void StartLens();
    // Shortest and longest focal length (pixels) of the lenses poses may be fitted under.
    std::pair<double, double> FocalRange(int frameWidth) const;
    TrackingEvent MakeEvent(TrackingEventType type, const Instance& inst, const FrameContext& ctx) const;
    const std::vector<cv::Mat>& PicturePyramid(int target);

    TrackerOptions options_;
    std::shared_ptr<const ReferenceDatabase> database_;
    std::vector<std::unique_ptr<Instance>> instances_;
    cv::Ptr<cv::ORB> orb_;
    std::vector<std::vector<cv::Mat>> picturePyramids_;  // per target, built on first use
    std::uint64_t nextId_ = 1;
    int framesSinceDetection_ = 1 << 20;
    double detectCostMs_ = 15;
    cv::Size frameSize_;
    FocalLengthEstimator lens_;          // views of the cards tracked with this camera
    bool measured_ = false;
    double focalEstimate_ = 0;
    std::vector<KnownLens> knownLenses_;
};

}  // namespace platform
