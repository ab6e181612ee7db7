#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/video/VideoDecoder.h"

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
    platform::VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(file, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (decoder.width() <= 0 || decoder.height() <= 0 || decoder.width() > 4096 || decoder.height() > 4096) std::abort();
    if (!(decoder.length() > 0)) std::abort();
    std::vector<std::uint8_t> rgba;
    bool ended = false;
    for (double t = 0; t <= decoder.length() + 0.5 && !ended; t += 0.25)
        if (decoder.PictureAt(t, rgba, ended) && rgba.size() != static_cast<std::size_t>(decoder.width()) * decoder.height() * 4)
            std::abort();
    decoder.Seek(0);
    bool truncated = false;
    const std::vector<float> sound = decoder.DecodeAudio(1 << 20, truncated, error);
    if (sound.size() > (1u << 20) || sound.size() % 2 != 0) std::abort();
    return 0;
}
