#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/FuzzSupport.h"
#include "platform/tracking/CameraSource.h"
#include "platform/video/VideoDecoder.h"

namespace {

// The same file as a camera ("file:PATH", the tracker's video source): a few frames, each an
// 8-bit picture, or a clean end.
void ReadAsCamera(const std::string& file) {
    auto camera = platform::OpenCamera("file:" + file, {});
    if (!camera) return;
    platform::CameraFrame frame;
    for (int i = 0; i < 4 && camera->Read(frame); ++i)
        if (frame.image.empty() || frame.image.depth() != CV_8U) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(std::filesystem::temp_directory_path() /
                                        ("kestrel-fuzz-video-" + std::to_string(::getpid()) + ".mp4"),
                                    ec);
        });
        return (std::filesystem::temp_directory_path() / ("kestrel-fuzz-video-" + std::to_string(::getpid()) + ".mp4")).string();
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz_support::Quiet();
    platform::VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(file, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        ReadAsCamera(file);
        return 0;
    }
    if (decoder.width() <= 0 || decoder.height() <= 0 || decoder.width() > 4096 || decoder.height() > 4096) std::abort();
    if (!(decoder.length() > 0)) std::abort();
    std::vector<std::uint8_t> rgba;
    bool ended = false;
    // At most 48 steps: a header may declare a length of years (a time base of days per frame).
    const double step = std::max(0.25, decoder.length() / 48);
    for (double t = 0; t <= decoder.length() + 0.5 && !ended; t += step)
        if (decoder.PictureAt(t, rgba, ended) && rgba.size() != static_cast<std::size_t>(decoder.width()) * decoder.height() * 4)
            std::abort();
    decoder.Seek(0);
    bool truncated = false;
    const std::vector<float> sound = decoder.DecodeAudio(1 << 20, truncated, error);
    if (sound.size() > (1u << 20) || sound.size() % 2 != 0) std::abort();
    ReadAsCamera(file);
    return 0;
}
