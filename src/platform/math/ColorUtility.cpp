/*
 * Converts HTML-style colour text to a colour and back. Both parsers pass hex text to
 * ParseHexDigits, which works in bytes, and assign the output only after a successful parse, so a
 * failure leaves the caller's colour alone. Text without a '#' is looked up by name in a fixed
 * table. The writers go through Color32 and HexByte and add no '#', so their output reads back
 * through HexToColor but not through TryParseHtmlString.
 */
#include "platform/math/ColorUtility.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace platform {

namespace {

struct NamedColor {
    std::string_view name;
    Color32 color;
};

// The size is spelled out, so it must change with the entries: one too small fails to compile, one
// too large leaves an entry with an empty name that would match empty text.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},      {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},        {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}},  {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},   {"black", {0, 0, 0, 255}},         {"orange", {255, 165, 0, 255}},
    {"brown", {165, 42, 42, 255}},    {"maroon", {128, 0, 0, 255}},      {"green", {0, 128, 0, 255}},
    {"olive", {128, 128, 0, 255}},    {"navy", {0, 0, 128, 255}},        {"teal", {0, 128, 128, 255}},
    {"aqua", {0, 255, 255, 255}},     {"magenta", {255, 0, 255, 255}},
}};

// Returns -1 for a non-hex character; ParseHexDigits tests for a negative value to reject the
// whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits only, 3, 4, 6 or 8 of them.
std::optional<Color32> ParseHexDigits(std::string_view digits) {
    std::size_t count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8) return std::nullopt;
    int values[8] = {};
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = HexDigit(digits[i]);
        if (values[i] < 0) return std::nullopt;
    }
    // Alpha starts at 255 because the 3 and 6 digit forms never write it.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    bool shortForm = count <= 4;
    std::size_t channelCount = shortForm ? count : count / 2;
    // "F80" gives 255, 136, 0 and "FF8000" gives 255, 128, 0.
    for (std::size_t c = 0; c < channelCount; ++c) {
        // A short-form digit stands for itself twice: "F" is 0xFF.
        int value = shortForm ? values[c] * 17 : values[2 * c] * 16 + values[2 * c + 1];
        channels[c] = static_cast<std::uint8_t>(value);
    }
    return Color32{channels[0], channels[1], channels[2], channels[3]};
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, hence the casts for bytes
        // above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// High four bits first, so 165 becomes "A5".
std::string HexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 15]};
}

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view html, Color& color) {
    // A leading '#' commits to hex: "#red" fails here and never reaches the names.
    if (!html.empty() && html.front() == '#') {
        auto parsed = ParseHexDigits(html.substr(1));
        if (!parsed) return false;
        color = *parsed;
        return true;
    }
    for (const auto& named : kNamedColors) {
        if (EqualsIgnoreCase(html, named.name)) {
            color = named.color;
            return true;
        }
    }
    return false;
}

bool ColorUtility::HexToColor(std::string_view hex, Color& color) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    auto parsed = ParseHexDigits(hex);
    if (!parsed) return false;
    color = *parsed;
    return true;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
    Color32 c = color;
    return HexByte(c.r) + HexByte(c.g) + HexByte(c.b);
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
    Color32 c = color;
    return HexByte(c.r) + HexByte(c.g) + HexByte(c.b) + HexByte(c.a);
}

}  // namespace platform
