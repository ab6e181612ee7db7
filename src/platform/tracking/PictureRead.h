#pragma once
// Reads a card picture or camera-folder picture with the engine's picture decoder, but only after
// its header says it is a PNG or JPEG of an allowed size.
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

namespace platform {

// 8-bit BGR for cv::IMREAD_COLOR, 8-bit grey for cv::IMREAD_GRAYSCALE (orientation tags are not
// applied). An empty matrix and `error` when the file is no picture we read or does not decode.
cv::Mat ReadPicture(const std::filesystem::path& file, int imreadFlags, std::string* error = nullptr);

}  // namespace platform
