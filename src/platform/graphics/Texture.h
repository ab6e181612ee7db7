#pragma once
// Textures: 2D pictures with RGBA pixels kept in memory (the renderer uploads them when their
// version changes), and render textures that cameras draw into.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/Color.h"
#include "platform/math/Color32.h"

namespace platform {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture : public Asset {
public:
    virtual int width() const = 0;
    virtual int height() const = 0;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    // Changes whenever the contents change; the renderer re-uploads on a new version.
    std::uint64_t version() const { return version_; }

protected:
    void Touch() { ++version_; }

private:
    std::uint64_t version_ = 1;
};

// Rows run bottom to top (row 0 is the bottom), as texture coordinates do.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height);
    int width() const override { return width_; }
    int height() const override { return height_; }

    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    const std::vector<std::uint8_t>& rawData() const { return pixels_; }
    std::vector<std::uint8_t>& rawData() { return pixels_; }
    void SetPixels32(const std::vector<Color32>& colors);
    // Makes pixel changes visible to the renderer.
    void Apply() { Touch(); }
    void Resize(int width, int height);

    // Decodes PNG or JPEG bytes (replacing size and pixels); false and unchanged on bad data.
    bool LoadImage(const std::string& bytes);
    std::string EncodeToPNG() const;
    static std::shared_ptr<Texture2D> FromFile(const std::string& path);

private:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
};

// A texture a camera renders into; the pixels live with the renderer.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24) : width_(width), height_(height), depth_(depthBits) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depth_; }
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
        Touch();
    }

private:
    int width_, height_, depth_;
};

// Called once by Resources before its first load.
void RegisterGraphicsLoaders();

}  // namespace platform
