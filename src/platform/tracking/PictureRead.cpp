#include "platform/tracking/PictureRead.h"

#include <opencv2/imgcodecs.hpp>

#include "platform/graphics/PictureFormat.h"

namespace platform {

cv::Mat ReadPicture(const std::filesystem::path& file, int imreadFlags, std::string* error) {
    if (!ReadPictureFileHeader(file, error)) return {};
    try {
        cv::Mat image = cv::imread(file.string(), imreadFlags);
        if (image.empty() && error) *error = "the picture does not decode";
        return image;
    } catch (const cv::Exception& e) {
        if (error) *error = std::string("the picture does not decode (") + e.what() + ")";
        return {};
    }
}

}  // namespace platform
