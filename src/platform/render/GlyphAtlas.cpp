/*
 * Packs glyph bitmaps into a square CPU image and mirrors it in a GL texture. Get looks a glyph up
 * or renders it, has Place find room on the current shelf, copies the coverage in and widens the
 * dirty row range; it makes no GL calls. Texture uploads that range and empties it, so it has to
 * run after the Get calls of a batch and before the batch is drawn.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>

#include "platform/text/GlyphRaster.h"

namespace platform::render {
namespace {

// Empty texels after each glyph, to its right and above it in v, so that linear filtering does not
// pick up a neighbour.
constexpr int kPadding = 1;

}  // namespace

GlyphAtlas::GlyphAtlas(const GlyphRaster& raster, int side)
    : raster_(raster), side_(side), pixels_(static_cast<std::size_t>(side) * side, 0) {}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Zeroes the pixels too, as old coverage would otherwise show in the padding of new glyphs, and
// marks the whole image for upload.
void GlyphAtlas::Clear() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfY_ = shelfHeight_ = cursorX_ = 0;
    dirtyMin_ = 0;
    dirtyMax_ = side_;
}

// Fills shelves from left to right; a shelf is as high as its tallest glyph plus padding. With
// side 2048 and the cursor at 2040, a glyph 10 wide needs 2051, so a new shelf starts at shelfY_ +
// shelfHeight_. False when the glyph is too big or no rows are left.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w + kPadding > side_ || h + kPadding > side_) return false;
    if (cursorX_ + w + kPadding > side_) {
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
        cursorX_ = 0;
    }
    if (shelfY_ + h + kPadding > side_) return false;
    x = cursorX_;
    y = shelfY_;
    cursorX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    return true;
}

// The reference stays valid while further glyphs are added, but not past a call that has to clear
// the atlas. Texture coordinates copied earlier are stale after that too.
const AtlasGlyph& GlyphAtlas::Get(char32_t c, int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    // The clamped size is at most 256 and fits the low 16 bits: 'A' (65) at 32 gives 65 * 65536 +
    // 32 = 4259872.
    const std::uint64_t key = (static_cast<std::uint64_t>(c) << 16) | static_cast<std::uint64_t>(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphBitmap bm;
    AtlasGlyph g;
    if (raster_.Render(c, static_cast<float>(pixelSize), bm) && bm.width > 0 && bm.height > 0) {
        int x = 0, y = 0;
        if (!Place(bm.width, bm.height, x, y)) {
            Clear();
            // Too big even for an empty atlas: remembered as invisible, so that asking again does
            // not clear the atlas again.
            if (!Place(bm.width, bm.height, x, y)) return glyphs_[key] = g;
        }
        // Rows go in bottom up, so that v grows upwards like the glyph.
        for (int k = 0; k < bm.height; ++k) {
            // With y = 10 and height 4, bitmap row 0 lands in row 13 and row 3 in row 10.
            const int row = y + bm.height - 1 - k;
            std::copy_n(bm.coverage.begin() + static_cast<std::ptrdiff_t>(k) * bm.width, bm.width,
                        pixels_.begin() + static_cast<std::ptrdiff_t>(row) * side_ + x);
        }
        // An empty range is replaced, not widened: taking the minimum with its 0 would upload from
        // row 0 each time.
        if (dirtyMin_ >= dirtyMax_) {
            dirtyMin_ = y;
            dirtyMax_ = y + bm.height;
        } else {
            dirtyMin_ = std::min(dirtyMin_, y);
            dirtyMax_ = std::max(dirtyMax_, y + bm.height);
        }
        const float s = static_cast<float>(side_);
        g.visible = true;
        g.width = bm.width;
        g.height = bm.height;
        g.left = bm.left;
        g.top = bm.top;
        g.u0 = static_cast<float>(x) / s;
        g.u1 = static_cast<float>(x + bm.width) / s;
        g.v0 = static_cast<float>(y) / s;
        g.v1 = static_cast<float>(y + bm.height) / s;
    }
    return glyphs_[key] = g;
}

GLuint GlyphAtlas::Texture() {
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are side_ single bytes without padding; the default alignment of 4 would misread sides
    // that are not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!allocated_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side_, side_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
        allocated_ = true;
        dirtyMin_ = dirtyMax_ = 0;
    } else if (dirtyMin_ < dirtyMax_) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyMin_, side_, dirtyMax_ - dirtyMin_, GL_RED, GL_UNSIGNED_BYTE,
                        pixels_.data() + static_cast<std::ptrdiff_t>(dirtyMin_) * side_);
        dirtyMin_ = dirtyMax_ = 0;
    }
    return texture_;
}

}  // namespace platform::render
