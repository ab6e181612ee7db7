#pragma once
// Glyph pictures for drawing text: the fonts of TextMeasure and the same choice of font per
// character, so that what is drawn lines up with what was measured.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One glyph rendered at a pixel size: an 8-bit coverage picture placed relative to the pen.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;         // pen position to the picture's left edge, pixels
    int top = 0;          // baseline to the picture's top edge, pixels, up
    float advance = 0;    // pen movement after the glyph, pixels (as TextMeasure counts it)
    std::vector<std::uint8_t> coverage;  // width * height, rows top to bottom
};

// Vertical measures of the label font at a size, pixels; descender is negative.
struct FontMetrics {
    float ascender = 0;
    float descender = 0;
    float lineHeight = 0;
};

class GlyphRaster {
public:
    // The label fonts of TextMeasure (DejaVu Sans, then Noto Sans CJK) unless others are given.
    // A missing font file logs one error and is skipped.
    GlyphRaster();
    explicit GlyphRaster(std::vector<std::string> fontPaths);
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // The app's glyph source, made on first use.
    static GlyphRaster& Default();

    bool HasFonts() const;
    // Index of the font that draws c; characters no font has draw the first font's box (0).
    int FontFor(char32_t c) const;
    // Renders c at sizePx (1..1000, else the default label size). Invisible format characters and
    // white space give an empty picture with their advance. False only without fonts.
    bool Render(char32_t c, float sizePx, GlyphBitmap& out) const;
    // Advance of c as TextMeasure counts it.
    float Advance(char32_t c, float sizePx) const;
    // Ascender, descender and line height of the first font.
    FontMetrics Metrics(float sizePx) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
