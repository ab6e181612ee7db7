/*
 * Turns a camera setting into a source of frames. OpenConfiguredCamera gathers the options and the
 * setting and hands both to OpenCamera, which splits the setting at its first colon and picks the
 * opener for that kind. An opener that fails logs the reason and returns null. A picture folder is
 * decoded one file per Read, while the synthetic camera loads its pictures before the first frame,
 * which is why it is wrapped to have their memory counted.
 */
#include "platform/tracking/CameraSource.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <vector>

#include <opencv2/imgcodecs.hpp>  // IMREAD_ flags
#include <opencv2/imgproc.hpp>

#include "platform/core/MemoryUse.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/tracking/PictureRead.h"
#include "platform/tracking/SyntheticCamera.h"
#include "platform/tracking/VideoFileSource.h"
#include "platform/tracking/WebcamSource.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Larger pictures are refused rather than decoded (a folder of outside files).

bool IsPictureFile(const fs::path& p) {
    std::string ext = p.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// A source whose pictures are counted in MemoryUse while it lives.
class CountedSource final : public CameraSource {
public:
    // Adds the bytes on construction and takes the same number off in the destructor, so part_ and
    // bytes_ must not change in between.
    CountedSource(std::unique_ptr<CameraSource> source, std::string part, std::int64_t bytes)
        : source_(std::move(source)), part_(std::move(part)), bytes_(bytes) {
        MemoryUse::Add(part_, bytes_);
    }
    ~CountedSource() override { MemoryUse::Add(part_, -bytes_); }
    bool Read(CameraFrame& frame) override { return source_->Read(frame); }
    std::string Describe() const override { return source_->Describe(); }

private:
    std::unique_ptr<CameraSource> source_;
    std::string part_;
    std::int64_t bytes_;
};

// Plays the files once in the order given, decoding each when it is asked for, so one picture at a
// time is loaded here.
class PictureFolderSource final : public CameraSource {
public:
    PictureFolderSource(std::vector<fs::path> files, std::string setting, const CameraOptions& options)
        : files_(std::move(files)), setting_(std::move(setting)), options_(options) {}

    bool Read(CameraFrame& frame) override {
        while (next_ < files_.size()) {
            // next_ moves on before decoding, so a picture that fails is not tried again.
            const fs::path& file = files_[next_++];
            std::string why;
            cv::Mat image = ReadPicture(file, cv::IMREAD_COLOR, &why);
            if (image.empty()) {
                // A bad picture is skipped; the folder plays on.
                Log::Error("Picture could not be decoded: " + file.string() + " (" + why + ")");
                continue;
            }
            frame.image = image;
            // Counts delivered frames, not files, so a skipped picture leaves no gap in index or
            // time: at 30 frames per second the third delivered frame has index 2 and time 0.067
            // s.
            frame.index = index_++;
            frame.timestamp = double(frame.index) / options_.framesPerSecond;
            frame.intrinsics = CameraIntrinsics::FromFieldOfView(image.cols, image.rows, options_.fieldOfViewDeg);
            return true;
        }
        return false;
    }

    std::string Describe() const override { return setting_; }

private:
    std::vector<fs::path> files_;
    std::string setting_;
    CameraOptions options_;
    std::size_t next_ = 0;
    std::int64_t index_ = 0;
};

std::unique_ptr<CameraSource> OpenWebcam(const std::string& setting, const std::string& arg, const CameraOptions& options) {
    char* end = nullptr;
    long device = std::strtol(arg.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so anything left over ("1x") is refused.
    // Empty text needs its own test, because there the end pointer already sits on the terminator.
    if (arg.empty() || *end != '\0' || device < 0 || device > 63) {
        Log::Error("Camera setting has no valid device number: " + setting);
        return nullptr;
    }
    // Opening a missing /dev/videoN fails at once; frames that stop coming time out.
    std::string why;
    auto camera = OpenWebcamDevice(int(device), setting, options, &why);
    if (!camera) Log::Error("Camera could not be opened: " + setting);
    if (!camera && !why.empty()) Log::Info("Camera: " + why);
    return camera;
}

std::unique_ptr<CameraSource> OpenVideoFile(const std::string& setting, const fs::path& path, const CameraOptions& options) {
    // With an error code the file test reports failure as false instead of throwing; the same
    // holds for the directory tests further down.
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        Log::Error("Video file could not be opened: " + path.string());
        return nullptr;
    }
    std::string why;
    auto camera = OpenVideoFileSource(path, setting, options, &why);
    if (!camera) Log::Error("Video file could not be decoded: " + path.string());
    return camera;
}

std::unique_ptr<CameraSource> OpenPictureFolder(const std::string& setting, const fs::path& dir, const CameraOptions& options) {
    std::error_code ec;
    std::vector<fs::path> files;
    if (fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file(ec) && IsPictureFile(entry.path())) files.push_back(entry.path());
    } else {
        Log::Error("Picture folder could not be opened: " + dir.string());
        return nullptr;
    }
    if (files.empty()) {
        Log::Error("Picture folder has no pictures: " + dir.string());
        return nullptr;
    }
    // Directory iteration has no defined order; sorting makes the playing order repeatable. It
    // compares text, so "10.png" comes before "2.png".
    std::sort(files.begin(), files.end());
    return std::make_unique<PictureFolderSource>(std::move(files), setting, options);
}

std::unique_ptr<CameraSource> OpenSynthetic(const std::string& setting, const std::string& arg, const CameraOptions& options) {
    // Seed used for a plain "synthetic" setting, so such runs share one scenario seed.
    std::uint32_t seed = 1;
    if (!arg.empty()) {
        char* end = nullptr;
        unsigned long v = std::strtoul(arg.c_str(), &end, 10);
        if (*end != '\0' || v > 0xFFFFFFFFul) {
            Log::Error("Camera setting has no valid seed: " + setting);
            return nullptr;
        }
        seed = std::uint32_t(v);
    }
    // A card is never drawn much larger than the frame, so the camera keeps each picture at the
    // pyramid level that still covers the frame's shorter side, not at print resolution.
    std::vector<cv::Mat> cards = LoadPictures(options.cardsDir, std::min(options.width, options.height));
    if (cards.empty()) {
        Log::Error("Synthetic camera has no card pictures in " + options.cardsDir.string());
        return nullptr;
    }
    std::vector<cv::Mat> backgrounds = LoadPictures(options.backgroundsDir);
    // The bytes must be summed before the vectors are moved into the camera below. The factor 4/3
    // is the sum 1 + 1/4 + 1/16 + ... of a full pyramid: a 640 x 480 BGR picture has 921600 bytes
    // and counts as 1228800.
    std::int64_t bytes = 0;
    for (const auto* set : {&cards, &backgrounds})
        for (const cv::Mat& m : *set) bytes += std::int64_t(m.total() * m.elemSize()) * 4 / 3;  // with the pyramid
    // The scenario is made for this number of cards, so it has to be built while `cards` still
    // holds them.
    SyntheticScenario scenario = SyntheticScenario::Random(seed, int(cards.size()), 9000, {options.width, options.height});
    scenario.fieldOfViewDeg = options.fieldOfViewDeg;
    scenario.framesPerSecond = options.framesPerSecond;
    scenario.loop = true;
    auto camera = std::make_unique<SyntheticCamera>(std::move(cards), std::move(backgrounds), scenario);
    camera->SetDescription(setting);
    // The wrapper takes ownership of the camera, so the count is taken back when the caller drops
    // the source.
    return std::make_unique<CountedSource>(std::move(camera), "synthetic camera pictures", bytes);
}

}  // namespace

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height, double horizontalFovDeg) {
    CameraIntrinsics k;
    // The clamp keeps the half angle between 5 and 85 degrees, where the tangent is positive and
    // finite. A width of 640 at 60 degrees gives 320 / tan(30) = 554 pixels of focal length.
    double fov = std::clamp(horizontalFovDeg, 10.0, 170.0) * CV_PI / 180.0;
    k.fx = k.fy = (width / 2.0) / std::tan(fov / 2.0);
    k.cx = width / 2.0;
    k.cy = height / 2.0;
    k.width = width;
    k.height = height;
    return k;
}

std::vector<cv::Mat> LoadPictures(const std::filesystem::path& dir, int minSide) {
    std::vector<cv::Mat> pictures;
    std::error_code ec;
    // A missing or unset folder is not an error here: the caller gets an empty list and decides
    // what that means.
    if (dir.empty() || !fs::is_directory(dir, ec)) return pictures;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && IsPictureFile(entry.path())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        cv::Mat img = ReadPicture(f, cv::IMREAD_COLOR);
        if (img.empty()) continue;
        // Halved as a picture pyramid halves, while the half still covers `minSide`.
        while (minSide > 0 && img.cols * img.rows > 1 && std::max((img.cols + 1) / 2, (img.rows + 1) / 2) >= minSide) {
            cv::Mat half;
            // Sides round up, so none reaches 0. With minSide 480, a 745 x 1040 picture becomes
            // 373 x 520 and stays there, since the next half's longer side is 260. The loop also
            // stops at 1 x 1, whose half is 1 x 1 again and would never end with minSide 1.
            cv::resize(img, half, cv::Size((img.cols + 1) / 2, (img.rows + 1) / 2), 0, 0, cv::INTER_AREA);
            img = half;
        }
        pictures.push_back(img);
    }
    return pictures;
}

CameraOptions ConfiguredCameraOptions() {
    CameraOptions o;
    // Settings come from outside, so each is clamped to a workable range; the defaults of
    // CameraOptions stand in for missing ones.
    o.width = std::clamp(Settings::GetInt("camera.width", o.width), 64, 4096);
    o.height = std::clamp(Settings::GetInt("camera.height", o.height), 64, 4096);
    o.fieldOfViewDeg = std::clamp(double(Settings::GetFloat("camera.fov", float(o.fieldOfViewDeg))), 10.0, 170.0);
    o.cardsDir = Folders::ContentDir() / "cards";
    o.backgroundsDir = o.cardsDir / "backgrounds";
    return o;
}

std::unique_ptr<CameraSource> OpenConfiguredCamera(bool windowed) {
    CameraOptions options = ConfiguredCameraOptions();
    std::string setting = Settings::Get("camera");
    // An explicit setting is final: if it is "none" or fails to open, null goes back to the caller
    // and no other camera is tried.
    if (!setting.empty()) return OpenCamera(setting, options);
    if (!windowed) return nullptr;
    // No setting: a webcam if one opens (quietly otherwise), else the synthetic camera.
    if (WebcamDeviceExists(0)) return OpenCamera("webcam:0", options);
    Log::Info("No webcam; using the synthetic camera");
    return OpenCamera("synthetic", options);
}

std::unique_ptr<CameraSource> OpenCamera(const std::string& setting, const CameraOptions& options) {
    // Without a colon, find gives npos and the whole setting is the kind. Splitting at the first
    // colon leaves later ones in the argument: "file:a:b.mp4" has the argument "a:b.mp4".
    std::string kind = setting.substr(0, setting.find(':'));
    std::string arg = setting.find(':') == std::string::npos ? std::string() : setting.substr(setting.find(':') + 1);
    if (setting.empty() || setting == "none") return nullptr;
    // A bare "webcam" means device 0. The substitution is needed because OpenWebcam refuses an
    // empty number.
    if (kind == "webcam") return OpenWebcam(setting, arg.empty() ? "0" : arg, options);
    if (kind == "file") return OpenVideoFile(setting, arg, options);
    if (kind == "images") return OpenPictureFolder(setting, arg, options);
    if (kind == "synthetic") return OpenSynthetic(setting, arg, options);
    Log::Error("Unknown camera setting: " + setting + " (expected webcam:N, file:PATH, images:DIR, synthetic[:SEED] or none)");
    return nullptr;
}

}  // namespace platform
