#pragma once
// Width in pixels of UTF-8 text as a label draws it: the label font's glyph advances, one glyph per character.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a label draws its text. The empty style is the label font at the default label size.
struct TextStyle {
    float fontSize = 0;  // pixels; 0 (or anything not a usable size) means TextMeasure::DefaultFontSize()
};

// Measures with FreeType. Each character is measured with the first font that has a glyph for it
// (DejaVu Sans for Latin, Arabic, Hebrew and their presentation forms, then Noto Sans CJK); one that
// none has counts as the first font's missing-glyph box, except invisible format characters (joiners,
// direction controls), which count as nothing. Advances are FreeType's default (hinted)
// ones, without kerning, since labels place glyphs that way. Safe to call from several threads.
class TextMeasure {
public:
    static constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr float kDefaultFontSize = 32;
    static constexpr const char* kFontSizeSetting = "text.default_font_size";

    // Fonts in order of preference, found by path. A missing or unreadable file logs one error and is
    // skipped; with no font at all, every character counts as half the font size wide.
    explicit TextMeasure(std::vector<std::string> fontPaths = {kLabelFont, kCjkFont});
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The app's measurer, with the label fonts; made on first use.
    static TextMeasure& Default();

    // The label size in pixels: the setting "text.default_font_size", 32 when unset or not in 1..1000.
    static float DefaultFontSize();

    bool HasFonts() const;
    // True when one of the fonts has a glyph for c.
    bool HasGlyph(char32_t c) const;

    // Bytes that are not UTF-8 count as U+FFFD.
    float Width(std::string_view utf8, float fontSizePx) const;
    float Width(std::string_view utf8, const TextStyle& style = {}) const;

    // A width function of one style, e.g. for RTL::ConvertWordWrap. The measurer must outlive it.
    std::function<float(std::string_view)> Measurer(TextStyle style = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
