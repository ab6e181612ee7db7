#pragma once
// Where each character of a block of text lines goes: one glyph per character, left to right,
// lines placed by alignment in a rect. No GL here (testable alone).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/text/GlyphRaster.h"

namespace platform::render {

struct PlacedGlyph {
    char32_t c = 0;
    float x = 0;         // pen position, left edge of the character cell
    float baseline = 0;  // y of the baseline (y up)
    float advance = 0;
};

struct TextBlockStyle {
    float fontSize = 14;
    float lineHeight = 14 * 1.15f;  // distance between baselines
    float horizontal = 0;           // 0 left, 0.5 centre, 1 right
    float vertical = 0;             // 0 top, 0.5 middle, 1 bottom
    FontMetrics metrics;            // at fontSize
};

// Width of one character at the style's size (what the label measures with).
using CharWidth = std::function<float(char32_t c)>;

// Places `lines` in `rect`. A line wider than the rect overflows it on the side its alignment
// says (centred lines on both sides); lines beyond the rect's height are placed all the same
// (truncation is the label's business).
std::vector<PlacedGlyph> LayoutLines(const std::vector<std::string>& lines, const Rect& rect, const TextBlockStyle& style,
                                     const CharWidth& width);

// Width of the widest line.
float BlockWidth(const std::vector<std::string>& lines, const CharWidth& width);

// Greedy word wrap at spaces to `width` (a word wider than a line is broken between characters);
// '\n' always breaks. No wrapping when width <= 0.
std::vector<std::string> WrapLines(std::string_view text, float width, const CharWidth& charWidth);

// Splits text at '\n' (and drops '\r').
std::vector<std::string> SplitLines(std::string_view text);

// Text without rich-text tags (<b>, <i>, <color=...>, <size=...> and their ends).
std::string StripRichText(std::string_view text);

}  // namespace platform::render
