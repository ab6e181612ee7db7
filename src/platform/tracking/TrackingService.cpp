/*
 * Runs the tracker for a set of card pictures and hands its results to other threads. Targets are
 * collected first, Start turns them into the reference database, and after that frames come either
 * from ProcessFrame on the caller's thread or from a worker that reads a camera. Both routes end
 * in Publish, which queues events and replaces the latest instances, frame and stats under one
 * mutex; the polling methods take them out under the same mutex. The tracker itself has no lock,
 * so ProcessFrame and UseCamera do nothing while the worker runs. The measured focal length is
 * stored per camera along the way.
 */
#include "platform/tracking/TrackingService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>  // IMREAD_ flags

#include "platform/core/JsonInput.h"
#include "platform/core/MemoryUse.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/tracking/PictureRead.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxPictureSide = 8192;

bool IsTargetPicture(const fs::path& p) {
    std::string ext = p.extension().string();
    // The unsigned char parameter matters: tolower on a negative char is undefined, and file names
    // may hold non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

TrackingOptions TrackingOptions::FromSettings() {
    TrackingOptions o;
    o.cacheDir = TrackingService::DefaultCacheDir();
    o.surfaceTracking = Settings::GetBool("tracking.surface", false);
    // The presence of the setting counts here, whatever its value.
    o.lensGiven = Settings::Has("camera.fov");
    return o;
}

TrackingService::TrackingService(TrackingOptions options) : options_(std::move(options)), tracker_(options_.tracker) {}

// The worker uses this object's members, so it is joined before they go. The memory count is then
// taken back by exactly what Start added, which is 0 if it never ran.
TrackingService::~TrackingService() {
    StopWorker();
    MemoryUse::Add("tracker card pictures", -countedBytes_);
}

fs::path TrackingService::DefaultCacheDir() { return Folders::PersistentDataPath() / "tracking"; }

int TrackingService::AddTarget(const std::string& name, const fs::path& picture, double physicalWidth) {
    std::error_code ec;
    if (!fs::is_regular_file(picture, ec)) {
        Log::Error("Card picture not found: " + picture.string());
        return -1;
    }
    std::string why;
    cv::Mat image = ReadPicture(picture, cv::IMREAD_GRAYSCALE, &why);
    if (image.empty()) {
        Log::Error("Card picture could not be decoded: " + picture.string() + " (" + why + ")");
        return -1;
    }
    return AddTarget(name, image, physicalWidth);
}

// Checks everything before touching either list, so a rejected picture leaves no trace. pending_
// and targets_ grow together, and Start relies on their equal order to match entries by index.
int TrackingService::AddTarget(const std::string& name, const cv::Mat& picture, double physicalWidth) {
    if (started_) {
        Log::Error("Card target added after the tracker started: " + name);
        return -1;
    }
    if (picture.empty() || picture.depth() != CV_8U || picture.cols < 32 || picture.rows < 32 || picture.cols > kMaxPictureSide ||
        picture.rows > kMaxPictureSide) {
        Log::Error("Card picture has an unusable size or format: " + name);
        return -1;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    if (!(physicalWidth > 0)) {
        Log::Error("Card target needs a positive physical width: " + name);
        return -1;
    }
    ReferenceTarget t;
    t.name = name;
    // Copies of a cv::Mat share pixels; the clone gives the target its own, which the caller
    // cannot change later.
    t.picture = ToGrey(picture).clone();
    t.physicalWidth = physicalWidth;
    pending_.push_back(std::move(t));
    TargetInfo info;
    info.name = name;
    info.physicalWidth = physicalWidth;
    // Keeps the picture's proportions: 630 x 880 pixels at 0.063 wide gives 0.063 * 880 / 630 =
    // 0.088. The double comes first, so nothing is cut by integer division.
    info.physicalHeight = physicalWidth * picture.rows / picture.cols;
    targets_.push_back(info);
    return int(targets_.size()) - 1;
}

int TrackingService::AddTargetsFromFolder(const fs::path& dir, double defaultWidth) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log::Error("Card picture folder not found: " + dir.string());
        return 0;
    }
    // Stays null when there is no sizes file; the lookups below then find nothing and the default
    // width applies.
    nlohmann::json sizes;
    fs::path sizesFile = dir / "targets.json";
    if (fs::exists(sizesFile, ec)) {
        auto text = ReadFile(sizesFile, 1u << 20);
        std::optional<nlohmann::json> parsed;
        if (text) parsed = ParseJson(*text, nullptr, JsonLimits{1u << 20, 16});
        if (parsed) sizes = std::move(*parsed);
        if (!parsed || !sizes.is_object()) {
            Log::Warning("Card sizes file is not valid JSON, using the default size: " + sizesFile.string());
            sizes = nlohmann::json::object();
        }
    }
    // Returns 0 for "no usable width": a missing or non-numeric entry, or one outside the open
    // range 0 to 10000 mm.
    auto widthMm = [](const nlohmann::json& j) -> double {
        if (j.is_object() && j.contains("width_mm") && j["width_mm"].is_number()) {
            double w = j["width_mm"].get<double>();
            if (w > 0 && w < 10000) return w;
        }
        return 0;
    };
    // The file gives millimetres and targets use metres, so 63 becomes 0.063. A picture's own
    // entry wins over the folder's width, which wins over defaultWidth.
    double folderDefault = widthMm(sizes) > 0 ? widthMm(sizes) / 1000.0 : defaultWidth;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && IsTargetPicture(e.path())) files.push_back(e.path());
    // Directory order is unspecified; sorting keeps target indices the same from run to run.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (const auto& f : files) {
        std::string name = f.stem().string();
        double width = folderDefault;
        if (sizes.contains("targets") && sizes["targets"].is_object() && sizes["targets"].contains(name)) {
            double w = widthMm(sizes["targets"][name]);
            if (w > 0) width = w / 1000.0;
        }
        if (AddTarget(name, f, width) >= 0) ++added;
    }
    if (files.empty()) Log::Error("Card picture folder has no PNG or JPEG pictures: " + dir.string());
    return added;
}

bool TrackingService::Start() {
    if (started_) return true;
    if (pending_.empty()) {
        Log::Error("Card tracker has no usable card pictures");
        return false;
    }
    // The pending pictures are moved into the database, so targets cannot be added afterwards;
    // started_ makes AddTarget refuse them.
    auto db = std::make_shared<ReferenceDatabase>();
    db->Build(std::move(pending_), options_.cacheDir, options_.reference);
    pending_.clear();
    for (std::size_t i = 0; i < targets_.size() && i < db->Targets().size(); ++i) targets_[i].plain = db->Targets()[i].plain;
    database_ = db;
    for (const auto& t : db->Targets()) countedBytes_ += std::int64_t(t.picture.total() * t.picture.elemSize());
    MemoryUse::Add("tracker card pictures", countedBytes_);
    tracker_.SetDatabase(database_);
    started_ = true;
    return true;
}

void TrackingService::UseCamera(const std::string& camera) {
    if (workerRunning_) return;  // the worker's camera stays until it stops
    // Must come first: camera_ and the tracker's estimate still belong to the previous camera
    // here, and ForgetLens below discards that estimate.
    RememberLens(0);
    camera_ = camera;
    rememberedFocal_ = 0;
    tracker_.ForgetLens();  // another camera, perhaps another lens
    if (options_.lensGiven || camera_.empty()) return;
    std::vector<KnownLens> known = LensMemory(options_.cacheDir).Recall(camera_);
    tracker_.SetKnownLenses(known);
}

void TrackingService::RememberLens(double tolerance) {
    if (camera_.empty() || options_.cacheDir.empty() || lensUnwritable_ || !tracker_.LensMeasured()) return;
    const double focal = tracker_.FocalLengthEstimate();
    // With a tolerance of 0.005 and 800 stored, 803 is skipped (3 <= 4) and 805 is written. A
    // tolerance of 0 skips only an unchanged value.
    if (rememberedFocal_ > 0 && std::abs(focal - rememberedFocal_) <= tolerance * rememberedFocal_) return;
    if (LensMemory(options_.cacheDir).Remember(camera_, KnownLens{tracker_.FrameSize(), focal})) rememberedFocal_ = focal;
    else lensUnwritable_ = true;
}

void TrackingService::Publish(const CameraFrame& frame, TrackerResult&& result) {
    // Within half a percent the poses would not tell; the file is written when the lens is first
    // measured, when it moves more, and when the camera stops.
    RememberLens(0.005);
    // Copied before the lock is taken, as is any lens file writing done, so a polling thread waits
    // only for the short hand-over below. Events pile up until polled, while the other results are
    // overwritten by each frame.
    std::vector<TrackedInstance> instances = tracker_.Instances();
    std::lock_guard lock(mutex_);
    for (auto& e : result.events) events_.push_back(std::move(e));
    instances_ = std::move(instances);
    latest_ = frame;
    hasLatest_ = true;
    lastStats_ = result.stats;
}

TrackingFrameStats TrackingService::ProcessFrame(const CameraFrame& frame) {
    if (!started_ || workerRunning_) return {};  // one thread tracks at a time
    TrackerResult result = tracker_.Process(frame);
    TrackingFrameStats stats = result.stats;
    Publish(frame, std::move(result));
    return stats;
}

// Replaces a running worker. With no camera, or before Start, it only stops the old one.
void TrackingService::StartWorker(std::unique_ptr<CameraSource> camera) {
    StopWorker();
    if (!camera || !started_) return;
    // Has to run before workerRunning_ is set, since UseCamera returns at once while that is true.
    UseCamera(camera->Describe());
    {
        std::lock_guard lock(stopMutex_);
        stopRequested_ = false;
    }
    // Set before the thread exists, so that a worker ending at once cannot have its own false
    // overwritten.
    workerRunning_ = true;
    worker_ = std::thread([this, cam = std::move(camera)]() mutable { WorkerLoop(std::move(cam)); });
}

// The flag changes under stopMutex_, so a worker about to wait cannot miss the signal. The lens is
// stored after the join, when the worker no longer uses the tracker.
void TrackingService::StopWorker() {
    {
        std::lock_guard lock(stopMutex_);
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    if (worker_.joinable()) worker_.join();
    workerRunning_ = false;
    RememberLens(0);
}

// Requests no stop, so it blocks until the loop ends by itself or through a stop requested
// elsewhere.
void TrackingService::JoinWorker() {
    if (worker_.joinable()) worker_.join();
    workerRunning_ = false;
    RememberLens(0);
}

bool TrackingService::IsWorkerRunning() const { return workerRunning_; }

void TrackingService::WorkerLoop(std::unique_ptr<CameraSource> camera) {
    auto start = std::chrono::steady_clock::now();
    CameraFrame frame;
    while (true) {
        {
            std::lock_guard lock(stopMutex_);
            if (stopRequested_) break;
        }
        if (!camera->Read(frame)) break;
        if (!options_.paceFrames) {
            Publish(frame, tracker_.Process(frame));
            continue;
        }
        // Recorded and synthetic frames play at their own pace; a live camera is never early.
        auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frame.timestamp));
        std::unique_lock lock(stopMutex_);
        // Holds the frame until its timestamp on the clock started with the loop, but at most 200
        // ms: a frame due in 30 ms waits 30, one due in 600 ms waits 200, and a late one does not
        // wait. A stop request ends the wait early and drops the frame.
        if (stopSignal_.wait_until(lock, std::min(due, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)),
                                   [this] { return stopRequested_; }))
            break;
        // Released before tracking, so that StopWorker can set its flag without waiting for the
        // frame.
        lock.unlock();
        TrackerResult result = tracker_.Process(frame);
        Publish(frame, std::move(result));
    }
    workerRunning_ = false;
}

// Events are moved out under the lock and logged after it is released, so logging never holds up
// the tracking thread. Updated events are returned but not logged.
std::vector<TrackingEvent> TrackingService::PollEvents() {
    std::vector<TrackingEvent> out;
    {
        std::lock_guard lock(mutex_);
        out.assign(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
        events_.clear();
    }
    if (options_.logEvents)
        for (const auto& e : out) {
            if (e.type == TrackingEventType::Found)
                Log::Info("Card found: " + e.targetName + " (instance " + std::to_string(e.instanceId) + ")");
            else if (e.type == TrackingEventType::Lost)
                Log::Info("Card lost: " + e.targetName + " (instance " + std::to_string(e.instanceId) + ")");
        }
    return out;
}

std::vector<TrackedInstance> TrackingService::Instances() const {
    std::lock_guard lock(mutex_);
    return instances_;
}

// Leaves the caller's frame untouched when it returns false.
bool TrackingService::LatestFrame(CameraFrame& frame) const {
    std::lock_guard lock(mutex_);
    if (!hasLatest_) return false;
    frame = latest_;
    return true;
}

TrackingFrameStats TrackingService::LastStats() const {
    std::lock_guard lock(mutex_);
    return lastStats_;
}

}  // namespace platform
