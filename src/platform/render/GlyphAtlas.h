#pragma once
// Glyph pictures packed into one GL texture (8-bit coverage), filled as characters are first
// drawn at a size. Internal to the renderer.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Gl.h"

namespace platform {
class GlyphRaster;
}

namespace platform::render {

struct AtlasGlyph {
    bool visible = false;  // false: nothing to draw (space, invisible characters)
    int width = 0, height = 0, left = 0, top = 0;  // pixels at the size it was drawn at
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;          // v0 is the glyph's bottom
};

class GlyphAtlas {
public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;

    explicit GlyphAtlas(const GlyphRaster& raster, int side = 2048);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph of c at a pixel size (clamped to 4..256), rendered and packed on first use.
    // When the atlas is full it starts over (earlier entries are gone).
    const AtlasGlyph& Get(char32_t c, int pixelSize);
    // The texture, with what was packed since the last call uploaded.
    GLuint Texture();
    int side() const { return side_; }
    std::size_t glyphCount() const { return glyphs_.size(); }

private:
    bool Place(int w, int h, int& x, int& y);
    void Clear();

    const GlyphRaster& raster_;
    int side_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
    int shelfY_ = 0, shelfHeight_ = 0, cursorX_ = 0;
    int dirtyMin_ = 0, dirtyMax_ = 0;  // rows to upload [min, max)
    GLuint texture_ = 0;
    bool allocated_ = false;
};

}  // namespace platform::render
