/*
 * Turns a picture in one of four pixel layouts into the RGBA texture that the background layer
 * shows. SetFrame checks the sizes, makes or resizes frame_, converts the rows into its bytes,
 * calls Apply and then points texture at it. Describe registers the four public settings by name
 * and leaves frame_ out.
 */
#include "platform/render/CameraBackground.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Texture.h"

namespace platform {
namespace {

constexpr int kMaxSide = 8192;

}  // namespace

void CameraBackground::Describe(TypeInfo<CameraBackground>& t) {
    t.Field("texture", &CameraBackground::texture)
        .Field("color", &CameraBackground::color)
        .Field("fit", &CameraBackground::fit)
        .Field("mirror", &CameraBackground::mirror);
}

bool CameraBackground::SetFrame(const std::uint8_t* pixels, int width, int height, int stride, PixelLayout layout) {
    const int channels = layout == PixelLayout::Rgba32 ? 4 : layout == PixelLayout::Gray8 ? 1 : 3;
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (stride == 0) stride = width * channels;
    // Padded rows are fine: 640 RGB pixels need 1920 bytes, so a stride of 2048 skips 128 per row.
    // A negative stride fails here.
    if (stride < width * channels) return false;
    if (!frame_) frame_ = std::make_shared<Texture2D>(width, height);
    // Resized in place, so holders of frameTexture() keep the same object when the camera changes
    // size.
    if (frame_->width() != width || frame_->height() != height) frame_->Resize(width, height);
    std::uint8_t* out = frame_->rawData().data();
    // One loop per layout: this runs on every camera frame.
    auto rows = [&](auto convert) {
        // Output row 0 comes from the last input row: at height 480, y = 0 reads row 479.
        for (int y = 0; y < height; ++y) {
            // Our rows run bottom to top.
            const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * stride;
            std::uint8_t* dst = out + static_cast<std::ptrdiff_t>(y) * width * 4;
            for (int x = 0; x < width; ++x, row += channels, dst += 4) convert(row, dst);
        }
    };
    switch (layout) {
        case PixelLayout::Rgb24:
            rows([](const std::uint8_t* s, std::uint8_t* d) { d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255; });
            break;
        case PixelLayout::Bgr24:
            rows([](const std::uint8_t* s, std::uint8_t* d) { d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255; });
            break;
        case PixelLayout::Rgba32:
            rows([](const std::uint8_t* s, std::uint8_t* d) { d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3]; });
            break;
        case PixelLayout::Gray8:
            rows([](const std::uint8_t* s, std::uint8_t* d) { d[0] = d[1] = d[2] = s[0], d[3] = 255; });
            break;
    }
    frame_->Apply();
    // Takes the place of any picture assigned to texture before.
    texture = frame_;
    return true;
}

}  // namespace platform
