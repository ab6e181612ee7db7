// One input as a texture (from memory) and as a card picture file (colour and grey, as the
// tracker and camera folders read them). A picture that decodes has the size its header declares.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "../common/FuzzSupport.h"
#include "platform/graphics/PictureFormat.h"
#include "platform/graphics/Texture.h"
#include "platform/tracking/PictureRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::Quiet();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto header = platform::ReadPictureHeader(bytes);
    platform::Texture2D texture(0, 0);
    if (texture.LoadImage(bytes) && (!header || texture.width() != header->width || texture.height() != header->height)) {
        std::fprintf(stderr, "texture decoded past its header\n");
        std::abort();
    }
    const auto file = fuzz_support::WriteScratch("card.png", data, size);
    for (int flags : {cv::IMREAD_COLOR, cv::IMREAD_GRAYSCALE}) {
        std::string error;
        const cv::Mat picture = platform::ReadPicture(file, flags, &error);
        // Orientation tags may turn the picture, so the area is compared, not the sides.
        if (!picture.empty() && (!header || picture.total() != std::size_t(header->width) * std::size_t(header->height))) {
            std::fprintf(stderr, "card picture decoded past its header\n");
            std::abort();
        }
    }
    return 0;
}
