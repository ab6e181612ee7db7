/*
 * Turns a picture file into an OpenCV matrix that owns its pixels. The header is read first, so a
 * file it rejects is neither loaded nor decoded, and the decoded size must then agree with it.
 */
#include "platform/tracking/PictureRead.h"

#include <opencv2/imgcodecs.hpp>  // the IMREAD_ flags only; the decoder is the engine's own
#include <opencv2/imgproc.hpp>
#include <stb/stb_image.h>

#include "platform/folders/FileUtil.h"
#include "platform/graphics/PictureFormat.h"

namespace platform {
namespace {

constexpr std::size_t kMaxPictureBytes = 64u << 20;

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

}  // namespace

cv::Mat ReadPicture(const std::filesystem::path& file, int imreadFlags, std::string* error) {
    const auto header = ReadPictureFileHeader(file, error);
    if (!header) return {};
    const auto bytes = ReadFile(file, kMaxPictureBytes);
    if (!bytes) {
        if (error) *error = "the picture cannot be read";
        return {};
    }
    // Any flag other than cv::IMREAD_GRAYSCALE gives three-channel colour.
    const bool grey = imreadFlags == cv::IMREAD_GRAYSCALE;
    const int channels = grey ? 1 : 3;
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load_thread(0);  // textures flip on this thread; frames run top to bottom
    std::unique_ptr<unsigned char, StbFree> data(stbi_load_from_memory(
        reinterpret_cast<const unsigned char*>(bytes->data()), int(bytes->size()), &w, &h, &n, channels));
    if (!data || w != header->width || h != header->height) {
        if (error) *error = "the picture does not decode";
        return {};
    }
    // This matrix only borrows the decoder's buffer, which `data` frees on return. Both branches
    // below therefore copy the pixels, the colour one also swapping stb's RGB to BGR.
    cv::Mat decoded(h, w, grey ? CV_8UC1 : CV_8UC3, data.get());
    cv::Mat picture;
    if (grey) picture = decoded.clone();
    else cv::cvtColor(decoded, picture, cv::COLOR_RGB2BGR);
    return picture;
}

}  // namespace platform
