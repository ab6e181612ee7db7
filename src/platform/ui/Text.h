#pragma once
// A text label: the text, its font, size and style, where it sits in the rect, and what happens
// to lines that do not fit (wrap or overflow across, truncate or overflow down).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/TextTypes.h"

namespace platform {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic, public ILayoutElement {
public:
    static void Describe(TypeInfo<Text>& t);

    std::string text;
    std::string font = "DejaVuSans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.f;
    // Tags such as <b>, <i>, <color=#f00>, <size=20> style the text instead of showing.
    bool supportRichText = true;
    // Picks the largest size in [min, max] at which the text fits the rect.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // Width in pixels of a run of UTF-8 text. The text module sets a FreeType measurer; until
    // then each character counts as half the font size.
    static std::function<float(std::string_view utf8, float fontSize, FontStyle style)> widthOf;
    // Line height as a multiple of the font size (before lineSpacing).
    static constexpr float kLineHeight = 1.15f;

    // The text without rich-text tags (when supportRichText), as it is measured.
    std::string PlainText() const;
    // The size actually drawn: fontSize, or the best fit.
    int EffectiveFontSize() const;
    // The lines as drawn at `size` when wrapping at `width` (no wrapping when width <= 0).
    std::vector<std::string> Lines(float width, int size) const;
    // The lines as drawn in the current rect (wrapped or not, truncated or not).
    std::vector<std::string> DisplayedLines() const;
    float LineHeight(int size) const { return static_cast<float>(size) * kLineHeight * lineSpacing; }

    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

private:
    float MeasureWidth(std::string_view s, int size) const;
};

}  // namespace platform
