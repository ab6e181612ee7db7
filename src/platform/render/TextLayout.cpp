/*
 * Turns text into lines and lines into glyph positions, measuring with a width function the caller
 * passes in. WrapLines first cuts the text with SplitLines and then fills each paragraph word by
 * word; LayoutLines takes finished lines and does no wrapping itself. Text is UTF-8 outside and
 * decoded to code points wherever characters are measured.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>

#include "platform/core/Utf8.h"

namespace platform::render {
namespace {

float LineWidth(const std::u32string& line, const CharWidth& width) {
    float w = 0;
    for (char32_t c : line) w += width(c);
    return w;
}

// Takes the text between the brackets. b and i must have no value; the others need '=' when
// opening and none when closing. Anything else, such as "3", is ordinary text.
bool IsRichTag(std::string_view tag) {
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const auto eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    if (name == "b" || name == "i") return eq == std::string_view::npos;
    const bool valued = name == "size" || name == "color" || name == "material" || name == "quad";
    return valued && (closing ? eq == std::string_view::npos : eq != std::string_view::npos);
}

}  // namespace

std::vector<PlacedGlyph> LayoutLines(const std::vector<std::string>& lines, const Rect& rect, const TextBlockStyle& style,
                                     const CharWidth& width) {
    std::vector<PlacedGlyph> out;
    const float lh = style.lineHeight;
    const float blockHeight = static_cast<float>(lines.size()) * lh;
    // In a rect from y 0 to 100, two lines of 20 centred vertically give 100 - 60 * 0.5 = 70.
    const float top = rect.yMax() - (rect.height - blockHeight) * style.vertical;
    // The glyph box (ascender to descender) sits in the middle of each line's height.
    const float box = style.metrics.ascender - style.metrics.descender;
    // The descender is negative, below the baseline. With top 70, line height 20, ascender 12 and
    // descender -4, the box is 16 and the baseline 70 - 2 - 12 = 56.
    const float firstBaseline = top - (lh - box) / 2 - style.metrics.ascender;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string line = DecodeUtf8(lines[i]);
        const float w = LineWidth(line, width);
        float x = rect.x + (rect.width - w) * style.horizontal;
        const float baseline = firstBaseline - static_cast<float>(i) * lh;
        for (char32_t c : line) {
            const float a = width(c);
            out.push_back(PlacedGlyph{c, x, baseline, a});
            x += a;
        }
    }
    return out;
}

float BlockWidth(const std::vector<std::string>& lines, const CharWidth& width) {
    float w = 0;
    for (const auto& l : lines) w = std::max(w, LineWidth(DecodeUtf8(l), width));
    return w;
}

std::vector<std::string> WrapLines(std::string_view text, float width, const CharWidth& charWidth) {
    std::vector<std::string> out;
    for (const std::string& para : SplitLines(text)) {
        if (width <= 0) {
            out.push_back(para);
            continue;
        }
        const std::u32string chars = DecodeUtf8(para);
        std::u32string line, word;
        float lineW = 0, wordW = 0;
        // Adds the pending word, starting a new line if it does not fit. At width 5 with
        // characters 1 wide, "aa bb cc" gives "aa bb" (2 + 1 + 2 = 5 still fits) and "cc".
        auto flushWord = [&] {
            const float space = line.empty() ? 0.f : charWidth(U' ');
            if (!line.empty() && lineW + space + wordW > width) {
                out.push_back(EncodeUtf8(line));
                line.clear();
                lineW = 0;
            }
            if (!line.empty()) {
                line.push_back(U' ');
                lineW += space;
            }
            for (char32_t c : word) {
                const float w = charWidth(c);
                // Breaks a word that is too long: "abcdefg" at width 3 becomes "abc", "def", "g".
                // A single character wider than the line still gets placed.
                if (!line.empty() && lineW + w > width && lineW > 0) {
                    out.push_back(EncodeUtf8(line));
                    line.clear();
                    lineW = 0;
                }
                line.push_back(c);
                lineW += w;
            }
            word.clear();
            wordW = 0;
        };
        for (char32_t c : chars) {
            if (c == U' ') {
                flushWord();
            } else {
                word.push_back(c);
                wordW += charWidth(c);
            }
        }
        // The last word has no space after it to flush it. An empty paragraph still adds one empty
        // line, so blank lines survive.
        flushWord();
        out.push_back(EncodeUtf8(line));
    }
    return out;
}

// Returns at least one line: "" gives one empty line, "a\n" gives "a" and "". Going by bytes is
// enough, as UTF-8 uses neither byte inside a longer character.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(std::move(line));
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    out.push_back(std::move(line));
    return out;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            // A '<' that opens no known tag is copied and the search resumes right after it, so "a
            // < b <b>c</b>" becomes "a < b c".
            const auto close = text.find('>', i + 1);
            if (close != std::string_view::npos && IsRichTag(text.substr(i + 1, close - i - 1))) {
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace platform::render
