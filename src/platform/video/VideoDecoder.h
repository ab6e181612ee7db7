#pragma once
// One video file opened with FFmpeg: its length and picture size, its pictures in order as RGBA
// (rows bottom to top, as textures keep them) and its sound as 48 kHz stereo samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False with the reason in `error` when the file is missing, not a video or has no
    // decodable picture stream. Pictures larger than 4096 x 4096 are refused.
    bool Open(const std::string& path, std::string& error);
    bool isOpen() const;

    double length() const;  // seconds
    int width() const;
    int height() const;
    double frameRate() const;
    bool hasAudio() const;

    // The whole sound track, interleaved stereo at 48 kHz, at most maxValues values (the rest is
    // dropped with `truncated` set). Empty without a sound track or when it cannot be decoded.
    std::vector<float> DecodeAudio(std::size_t maxValues, bool& truncated, std::string& error);

    // Advances to the last picture that starts at or before `time` and writes it into `rgba`
    // (width x height x 4). False when no new picture was due (rgba untouched). At the end of the
    // stream `ended` is set.
    bool PictureAt(double time, std::vector<std::uint8_t>& rgba, bool& ended);
    // The next picture in stream order, whatever its time, and that time; false at the end.
    bool NextPicture(std::vector<std::uint8_t>& rgba, double& time);
    // Goes back to the start (or the key picture before `time`); the next PictureAt finds the picture.
    void Seek(double time);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
