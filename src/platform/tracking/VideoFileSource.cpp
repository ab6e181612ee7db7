/*
 * Plays a recorded video as a camera. OpenVideoFileSource opens a decoder and hands it to a
 * VideoFileSource, which owns it from then on. Read then pulls one picture per call, turns it
 * upright, converts it to BGR and adds index, time and intrinsics.
 */
#include "platform/tracking/VideoFileSource.h"

#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/log/Log.h"
#include "platform/video/VideoDecoder.h"

namespace platform {
namespace {

class VideoFileSource final : public CameraSource {
public:
    VideoFileSource(std::unique_ptr<VideoDecoder> decoder, std::string setting, const CameraOptions& options)
        : decoder_(std::move(decoder)), setting_(std::move(setting)), options_(options) {}

    bool Read(CameraFrame& frame) override {
        if (ended_) return false;
        double time = 0;
        if (!decoder_->NextPicture(rgba_, time) || rgba_.empty()) {
            // Latches the end, so later calls never touch the decoder again. An index_ still at 0
            // means that not one picture came out, which is an error and not the normal end of a
            // file. substr(5) needs a setting of at least five characters.
            ended_ = true;
            if (index_ == 0) Log::Error("Video file could not be decoded: " + setting_.substr(5));
            return false;
        }
        // The decoder keeps rows bottom to top, as textures do; frames run top to bottom.
        const cv::Mat rgba(decoder_->height(), decoder_->width(), CV_8UC4, rgba_.data());
        // rgba only wraps rgba_, which the next Read fills again, so the flip writes to a Mat of
        // its own.
        cv::Mat flipped;
        cv::flip(rgba, flipped, 0);
        cv::cvtColor(flipped, frame.image, cv::COLOR_RGBA2BGR);
        frame.index = index_++;
        // Files without usable times play at their frame rate.
        const double fps = decoder_->frameRate() > 1 && decoder_->frameRate() < 1000 ? decoder_->frameRate() : options_.framesPerSecond;
        // A time of 0 is believed only for the first frame. Without usable times, frame 30 at 25
        // fps gets 30 / 25 = 1.2 s.
        frame.timestamp = time > 0 || frame.index == 0 ? time : double(frame.index) / fps;
        frame.intrinsics = CameraIntrinsics::FromFieldOfView(frame.image.cols, frame.image.rows, options_.fieldOfViewDeg);
        return true;
    }

    std::string Describe() const override { return setting_; }

private:
    std::unique_ptr<VideoDecoder> decoder_;
    std::string setting_;
    CameraOptions options_;
    std::vector<std::uint8_t> rgba_;
    std::int64_t index_ = 0;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<CameraSource> OpenVideoFileSource(const std::filesystem::path& file, const std::string& setting,
                                                  const CameraOptions& options, std::string* error) {
    auto decoder = std::make_unique<VideoDecoder>();
    std::string why;
    if (!decoder->Open(file.string(), why)) {
        if (error) *error = why;
        return nullptr;
    }
    return std::make_unique<VideoFileSource>(std::move(decoder), setting, options);
}

}  // namespace platform
