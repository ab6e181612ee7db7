#pragma once
// Colours to and from HTML-style text ("#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" and a few names).
#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace platform {

struct ColorUtility {
    // Parses "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case; alpha 255 when absent)
    // or a colour name ("red", "cyan", "blue", "darkblue", "lightblue", "purple", "yellow", "lime",
    // "fuchsia", "white", "silver", "grey", "gray", "black", "orange", "brown", "maroon", "green",
    // "olive", "navy", "teal", "aqua", "magenta"; any case). Returns false and leaves color unchanged
    // for anything else.
    static bool TryParseHtmlString(std::string_view html, Color& color);
    // Hex digits only, with or without the leading '#': "RRGGBB", "RRGGBBAA", "RGB" or "RGBA".
    // Returns false and leaves color unchanged for anything else.
    static bool HexToColor(std::string_view hex, Color& color);
    // "RRGGBB" in upper case, no '#'.
    static std::string ToHtmlStringRGB(const Color& color);
    // "RRGGBBAA" in upper case, no '#'.
    static std::string ToHtmlStringRGBA(const Color& color);
};

}  // namespace platform
