/*
 * Turns PNG and JPEG bytes into RGBA pixels in memory and back, and builds sprites on top of
 * textures. Resources reaches it through the registered loaders, which go through FromFile to
 * LoadImage, where the input is checked before decoding. Pixels are four bytes each, rows packed
 * without padding and stored bottom first, so both stb directions flip. Resize and LoadImage raise
 * the version themselves, while the pixel setters leave that to Apply.
 */
#include "platform/graphics/Texture.h"

#include <algorithm>
#include <cstring>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/PictureFormat.h"
#include "platform/graphics/Sprite.h"

namespace platform {
namespace {

constexpr std::size_t kMaxImageBytes = 64u << 20;
constexpr int kMaxSide = 16384;
// Tighter than kMaxSide on both sides at once: 16384 x 16384 is 268435456 pixels, four times this
// limit of 67108864. The constructor and Resize clamp the sides alone.
constexpr std::size_t kMaxPixels = 64u << 20;

void WriteCallback(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

// Texture2D and Sprite load from .png / .jpg under Resources and the read-only data folder.
void RegisterGraphicsLoaders() {
    auto loadTexture = [](const std::string& path) -> std::shared_ptr<Asset> { return Texture2D::FromFile(path); };
    Resources::RegisterLoader(typeid(Texture2D), {".png", ".jpg", ".jpeg"}, loadTexture);
    Resources::RegisterLoader(typeid(Texture), {".png", ".jpg", ".jpeg"}, loadTexture);
    // Decodes the file itself, so the sprite gets a texture of its own, not one loaded earlier as
    // a Texture2D.
    Resources::RegisterLoader(typeid(Sprite), {".png", ".jpg", ".jpeg"}, [](const std::string& path) -> std::shared_ptr<Asset> {
        auto t = Texture2D::FromFile(path);
        return t ? Sprite::Create(t) : nullptr;
    });
    RegisterMaterialLoader();
}

// pixels_ is sized from the clamped sides, which relies on width_ and height_ being declared
// before it. New pixels are opaque white, whereas Resize fills with transparent black.
Texture2D::Texture2D(int width, int height)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4, 255) {}

Color32 Texture2D::GetPixel(int x, int y) const {
    // The inner max keeps the upper bound from dropping below 0 on an empty texture. In a texture
    // 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
    x = std::clamp(x, 0, std::max(0, width_ - 1));
    y = std::clamp(y, 0, std::max(0, height_ - 1));
    if (pixels_.empty()) return Color32(0, 0, 0, 0);
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return Color32(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    // Writes outside are dropped, where GetPixel would clamp to the edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    // Extra colours are ignored; a short list leaves the remaining pixels as they were.
    const std::size_t n = std::min(colors.size(), static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < n; ++i) {
        pixels_[i * 4] = colors[i].r;
        pixels_[i * 4 + 1] = colors[i].g;
        pixels_[i * 4 + 2] = colors[i].b;
        pixels_[i * 4 + 3] = colors[i].a;
    }
}

void Texture2D::Resize(int width, int height) {
    width_ = std::clamp(width, 0, kMaxSide);
    height_ = std::clamp(height, 0, kMaxSide);
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    Touch();
}

bool Texture2D::LoadImage(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > kMaxImageBytes) return false;
    int w = 0, h = 0, n = 0;
    // Only PNG and JPEG reach the decoder, and only at a size the header allows: the decoder
    // knows other formats, some of which it reads out of bounds when they are crafted.
    if (!ReadPictureHeader(bytes, nullptr, PictureLimits{kMaxSide, kMaxPixels, kMaxImageBytes})) return false;
    if (!stbi_info_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &w,
                               &h, &n) ||
        w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    stbi_set_flip_vertically_on_load_thread(1);  // our rows run bottom to top
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) return false;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        stbi_image_free(data);
        return false;
    }
    // Members change only from here on, after the last check, so a failed load keeps the old
    // picture. The buffer has four channels whatever the file held, because 4 were requested.
    width_ = w;
    height_ = h;
    pixels_.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    Touch();
    return true;
}

std::string Texture2D::EncodeToPNG() const {
    std::string out;
    if (width_ <= 0 || height_ <= 0) return out;
    // PNG stores the top row first. This stb setting is global and stays on after the call.
    stbi_flip_vertically_on_write(1);
    stbi_write_png_to_func(WriteCallback, &out, width_, height_, 4, pixels_.data(), width_ * 4);
    return out;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& path) {
    auto bytes = ReadFile(path, kMaxImageBytes);
    if (!bytes) return nullptr;
    auto t = std::make_shared<Texture2D>(0, 0);
    if (!t->LoadImage(*bytes)) return nullptr;
    return t;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
                                       Vector4 border) {
    auto s = std::make_shared<Sprite>();
    s->rect_ = rect;
    s->pivot_ = pivot;
    // size() divides by this, so zero, negative and NaN values fall back to 100.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
    s->border_ = border;
    s->texture_ = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    // The size must be read before texture is moved from. A 256 x 128 texture gives a sprite of
    // 2.56 x 1.28 world units at the default 100 pixels per unit; a null texture gives an empty
    // rect.
    Rect r(0, 0, texture ? static_cast<float>(texture->width()) : 0.f, texture ? static_cast<float>(texture->height()) : 0.f);
    return Create(std::move(texture), r);
}

}  // namespace platform
