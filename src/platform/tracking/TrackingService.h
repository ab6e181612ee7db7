#pragma once
// The AR tracking service: one image target per printed card, found / lost events and poses
// delivered to the main thread in the order the tracker saw them, optionally tracking on a
// worker thread; surface tracking availability.
//
//   platform::TrackingService service;
//   service.AddTargetsFromFolder(content / "cards", 0.063);
//   service.Start();
//   service.StartWorker(platform::OpenCamera("webcam:0", {}));
//   // at the start of every engine frame:
//   for (const auto& e : service.PollEvents()) { ... }
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tracking/CameraSource.h"
#include "platform/tracking/ReferenceDatabase.h"
#include "platform/tracking/Tracker.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

struct TrackingOptions {
    TrackerOptions tracker;
    ReferenceParams reference;
    std::filesystem::path cacheDir;  // reference cache; empty: none (see DefaultCacheDir)
    bool surfaceTracking = false;    // the desktop has no surface tracker unless a setting says so
    bool logEvents = true;           // "Card found: ..." / "Card lost: ..." as events are polled
    // The worker plays recorded and synthetic frames at their own pace on the real clock;
    // without pacing it takes each frame as soon as it is tracked (tests).
    bool paceFrames = true;
    // The lens measured with a camera is kept in `cacheDir` and is the next start's lens for that
    // camera, unless the lens was given (the setting "camera.fov"), which then stays the start.
    bool lensGiven = false;

    // The app's options: the cache in the persistent data folder, surface tracking from the
    // setting "tracking.surface" (off unless set).
    static TrackingOptions FromSettings();
};

struct TargetInfo {
    std::string name;
    double physicalWidth = 0, physicalHeight = 0;
    bool plain = false;  // too plain to be found reliably (a warning was logged)
};

class TrackingService {
public:
    explicit TrackingService(TrackingOptions options = {});
    ~TrackingService();
    TrackingService(const TrackingService&) = delete;
    TrackingService& operator=(const TrackingService&) = delete;

    // The persistent data folder's "tracking" folder.
    static std::filesystem::path DefaultCacheDir();

    // Targets are added before Start(). Returns the target's index, or -1 with one error line
    // when the picture is missing or cannot be decoded (the service runs on without it).
    int AddTarget(const std::string& name, const std::filesystem::path& picture, double physicalWidth);
    int AddTarget(const std::string& name, const cv::Mat& picture, double physicalWidth);
    // Every PNG and JPEG picture of `dir`, named after its file; physical widths from
    // dir/targets.json ({"width_mm": 63, "targets": {"name": {"width_mm": 63}}}) where given.
    // Returns the number added.
    int AddTargetsFromFolder(const std::filesystem::path& dir, double defaultWidth);

    // Builds the reference database (or loads it from the cache). False, with an error line,
    // when there is no usable target.
    bool Start();
    bool IsStarted() const { return started_; }

    // Tracks one frame on the calling thread; the events wait for PollEvents().
    TrackingFrameStats ProcessFrame(const CameraFrame& frame);

    // The frames given to ProcessFrame come from this camera (its setting, e.g. "webcam:0"): the
    // lens estimate starts over, from the lens measured with it before when there is one. Ignored
    // while a worker runs (StartWorker does the same for its camera).
    void UseCamera(const std::string& camera);

    // Reads `camera` on a worker thread until StopWorker() or the camera's end, tracking the
    // newest frame each time. Frames of files and the synthetic camera are paced by timestamp.
    void StartWorker(std::unique_ptr<CameraSource> camera);
    void StopWorker();
    // Waits until the worker has read the camera to its end (or was stopped), then joins it.
    void JoinWorker();
    bool IsWorkerRunning() const;

    // Events since the last call, oldest first. The engine calls this at the start of a frame,
    // on the main thread.
    std::vector<TrackingEvent> PollEvents();
    std::vector<TrackedInstance> Instances() const;
    // The newest camera frame (for the AR view's background); false before the first.
    bool LatestFrame(CameraFrame& frame) const;
    TrackingFrameStats LastStats() const;

    bool IsSurfaceTrackingAvailable() const { return options_.surfaceTracking; }
    const std::vector<TargetInfo>& Targets() const { return targets_; }

private:
    void WorkerLoop(std::unique_ptr<CameraSource> camera);
    void Publish(const CameraFrame& frame, TrackerResult&& result);
    // Stores the lens estimate of the camera in use when it moved by more than `tolerance` (a share).
    void RememberLens(double tolerance);

    TrackingOptions options_;
    std::vector<ReferenceTarget> pending_;
    std::vector<TargetInfo> targets_;
    std::shared_ptr<ReferenceDatabase> database_;
    Tracker tracker_;
    bool started_ = false;
    std::int64_t countedBytes_ = 0;  // card pictures the database keeps, in MemoryUse
    std::string camera_;          // the camera in use, for the lens memory
    double rememberedFocal_ = 0;  // the focal length last stored for it
    bool lensUnwritable_ = false; // stop trying after a failed write

    mutable std::mutex mutex_;  // guards what follows
    std::deque<TrackingEvent> events_;
    std::vector<TrackedInstance> instances_;
    CameraFrame latest_;
    bool hasLatest_ = false;
    TrackingFrameStats lastStats_;

    std::thread worker_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
    std::atomic<bool> workerRunning_{false};
};

}  // namespace platform
