#pragma once
// UTF-8 decoding and encoding for every module. Decoding never drops a byte: each maximal
// ill-formed subpart becomes one U+FFFD (the Unicode Standard's recommended practice), so bad
// input keeps its positions. Encoding writes U+FFFD for what has no UTF-8 form (lone
// surrogates and values past U+10FFFF), so the output is always well-formed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at text[i] and advances i past it (past the ill-formed subpart, which
// decodes as U+FFFD). i must be below text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// The whole text as code points.
std::u32string DecodeUtf8(std::string_view text);
// The same, appended to `out`.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

// Offset of the first byte that is not part of well-formed UTF-8, or npos when all of it is.
std::size_t FindInvalidUtf8(std::string_view text);

// Appends one code point as UTF-8 (inline: text conversion calls it once a character).
inline void AppendUtf8(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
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
std::string EncodeUtf8(char32_t c);
std::string EncodeUtf8(std::u32string_view text);
std::string EncodeUtf8(const std::vector<char32_t>& text);

}  // namespace platform
