#pragma once
// UTF-8 decoding and the character classes that measuring and drawing text agree on.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at text[i] and advances i past it. A byte that does not start a
// well-formed sequence decodes as U+FFFD and is skipped alone.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// One code point as UTF-8 (values past U+10FFFF and surrogates as U+FFFD).
std::string EncodeUtf8(char32_t c);
std::string EncodeUtf8(const std::u32string& text);

// The whole text as code points (bad bytes as U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

// Invisible format characters (soft hyphen, joiners, direction marks and controls, word joiner
// and invisible operators, the byte order mark): shown as nothing.
bool IsIgnorableFormatCharacter(char32_t c);

}  // namespace platform
