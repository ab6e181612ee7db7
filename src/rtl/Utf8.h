#pragma once
// UTF-8 decoding and encoding for the conversion; bad bytes become U+FFFD, never dropped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace RTLService::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes text, appending to out. Each maximal ill-formed subsequence becomes one U+FFFD
// (the Unicode Standard's recommended practice), so arbitrary bytes decode without loss of position.
void Decode(std::string_view text, std::vector<char32_t>& out);

// Offset of the first byte that is not part of well-formed UTF-8, or npos when all of it is.
std::size_t FindInvalid(std::string_view text);

inline void Append(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Encode(const std::vector<char32_t>& text);

}  // namespace RTLService::utf8
