#pragma once
// What a picture file says about itself before any decoder sees it: its format (PNG or JPEG, the
// only ones the app reads) and its declared size. Decoders are handed only pictures that pass.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    int width = 0;
    int height = 0;
};

struct PictureLimits {
    int maxSide = 16384;
    std::size_t maxPixels = 64u << 20;  // 64 megapixels
    std::size_t maxBytes = 64u << 20;
};

// The header of a PNG or JPEG picture in `bytes`; nullopt and `error` for anything else, for a
// size of 0 or beyond the limits, or for a header cut short.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes, std::string* error = nullptr,
                                               PictureLimits limits = {});
// The same for a file; reads only as much as the header needs.
std::optional<PictureHeader> ReadPictureFileHeader(const std::filesystem::path& file, std::string* error = nullptr,
                                                   PictureLimits limits = {});

}  // namespace platform
