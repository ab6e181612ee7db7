#pragma once
// Reads a card picture or camera-folder picture through OpenCV, but only after its header says it
// is a PNG or JPEG of an allowed size, and never lets an OpenCV exception out.
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

namespace platform {

// An empty matrix and `error` when the file is no picture we read or does not decode.
cv::Mat ReadPicture(const std::filesystem::path& file, int imreadFlags, std::string* error = nullptr);

}  // namespace platform
