/*
 * Strips rich-text tags, breaks the text into lines and chooses the font size for a label.
 * PlainText feeds Lines, which EffectiveFontSize tries at several sizes and DisplayedLines then
 * cuts to the rect's height. Widths come from MeasureWidth, so assigning widthOf changes wrapping,
 * best fit and preferred width together. Nothing is cached: each query strips and wraps the text
 * again.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte character
// counts once.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte length of the UTF-8 character starting at s[i] (1 for stray bytes).
std::size_t CharLength(std::string_view s, std::size_t i) {
    // i must be below s.size().
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // Keeps a sequence cut off at the end of the string within bounds; the result is at least 1,
    // so callers stepping by it advance.
    return std::min(n, s.size() - i);
}

// `tag` is what lies between '<' and '>': "b", "/b", "color=#f00", "/color" ...
bool IsRichTag(std::string_view tag) {
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const auto eq = tag.find('=');
    // Without '=', eq is npos and the whole tag is the name.
    const std::string_view name = tag.substr(0, eq);
    if (name == "b" || name == "i") return eq == std::string_view::npos;
    // So <size=20> and </size> are tags, while <size> and </size=20> stay visible as text.
    const bool valued = name == "size" || name == "color" || name == "material" || name == "quad";
    // Opening tags of these carry a value; closing ones do not.
    return valued && (closing ? eq == std::string_view::npos : eq != std::string_view::npos);
}

}  // namespace

std::function<float(std::string_view, float, FontStyle)> Text::widthOf;

void Text::Describe(TypeInfo<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

std::string Text::PlainText() const {
    if (!supportRichText) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i + 1);
            // Only the '<' of an unknown tag is kept and scanning resumes right after it, so a
            // later tag is still found: "1<2 <b>x</b>" becomes "1<2 x".
            if (close != std::string::npos && IsRichTag(std::string_view(text).substr(i + 1, close - i - 1))) {
                // Stops on the '>', which the loop's increment then skips.
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

float Text::MeasureWidth(std::string_view s, int size) const {
    if (widthOf) return widthOf(s, static_cast<float>(size), fontStyle);
    // Four characters at size 20 measure 40.
    return static_cast<float>(CodePoints(s)) * static_cast<float>(size) * 0.5f;
}

// Splits at newlines first, then wraps each paragraph that is too wide. Empty text gives no lines,
// but "a\n" gives two, the second empty.
std::vector<std::string> Text::Lines(float width, int size) const {
    const std::string plain = PlainText();
    std::vector<std::string> lines;
    if (plain.empty()) return lines;
    std::size_t start = 0;
    while (true) {
        const auto nl = plain.find('\n', start);
        const std::string_view para = std::string_view(plain).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // A paragraph that fits is kept exactly as written, spaces included.
        if (width <= 0 || MeasureWidth(para, size) <= width) {
            lines.emplace_back(para);
        } else {
            // Greedy word wrap; a word wider than the line is broken between characters.
            std::string line;
            std::size_t i = 0;
            // With room for 10 characters, "hello brave world" gives "hello", "brave" and "world",
            // since each joined pair needs 11.
            while (i < para.size()) {
                std::size_t j = para.find(' ', i);
                if (j == std::string_view::npos) j = para.size();
                const std::string_view word = para.substr(i, j - i);
                const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (MeasureWidth(candidate, size) <= width) {
                    line = candidate;
                } else if (!line.empty() && MeasureWidth(word, size) <= width) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    if (!line.empty()) {
                        lines.push_back(line);
                        line.clear();
                    }
                    // With the same room, a 12-character word gives a line of 10 and leaves 2 in
                    // line, where the next word may join them.
                    for (std::size_t k = 0; k < word.size();) {
                        const std::size_t len = CharLength(word, k);
                        const std::string next = line + std::string(word.substr(k, len));
                        // The empty check gives a character wider than the whole line a line of
                        // its own instead of pushing a blank one first.
                        if (!line.empty() && MeasureWidth(next, size) > width) {
                            lines.push_back(line);
                            line = std::string(word.substr(k, len));
                        } else {
                            line = next;
                        }
                        k += len;
                    }
                }
                // Steps over the space, so one at a wrap point is dropped; after the last word i
                // passes the end and the loop stops.
                i = j + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

int Text::EffectiveFontSize() const {
    if (!resizeTextForBestFit) return fontSize;
    const RectTransform* rt = rectTransform();
    if (!rt) return fontSize;
    const Rect r = rt->rect();
    // The limits may come in either order, and the result is never below 1.
    const int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    const int hi = std::max(resizeTextMinSize, resizeTextMaxSize);
    // Tries sizes from the largest down, wrapping anew each time. The smallest is returned without
    // a test, so text may still overflow at it.
    for (int size = hi; size > lo; --size) {
        const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
        const auto lines = Lines(wrap ? r.width : 0.f, size);
        bool fits = static_cast<float>(lines.size()) * LineHeight(size) <= r.height + 1e-3f;
        // Width is checked when wrapping too, because a single character can be wider than the
        // rect. The small margin absorbs float rounding.
        for (const auto& l : lines) fits = fits && MeasureWidth(l, size) <= r.width + 1e-3f;
        if (fits) return size;
    }
    return lo;
}

std::vector<std::string> Text::DisplayedLines() const {
    const int size = EffectiveFontSize();
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect();
    auto lines = Lines(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0.f, size);
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        const float h = LineHeight(size);
        // Only whole lines count: at size 14 and spacing 1 a line is 16.1 high, so a height of 40
        // shows 2. A line height of zero or less skips the division and the cut.
        const std::size_t fit = h > 0 ? static_cast<std::size_t>(std::floor((r.height + 1e-3f) / h)) : lines.size();
        if (lines.size() > fit) lines.resize(fit);
    }
    return lines;
}

// Measures unwrapped lines at fontSize, not at the best-fit size, so the longest line between
// newlines decides.
float Text::preferredWidth() const {
    float w = 0;
    for (const auto& l : Lines(0.f, fontSize)) w = std::max(w, MeasureWidth(l, fontSize));
    return w;
}

// When wrapping, the result depends on the rect's current width, so the width must be settled
// before this is asked.
float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    const float width = rt && horizontalOverflow == HorizontalWrapMode::Wrap ? rt->rect().width : 0.f;
    return static_cast<float>(Lines(width, fontSize).size()) * LineHeight(fontSize);
}

}  // namespace platform
