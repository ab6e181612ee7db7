#include "foundation/StringUtility.h"

#include <locale.h>
#include <wctype.h>

#include <stdexcept>

namespace TesselKit {
namespace {

// Decodes the first code point; length 0 when the bytes are not valid UTF-8.
char32_t DecodeFirst(const std::string& s, std::size_t& length) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    length = 0;
    const unsigned char c = b(0);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3f);
    }
    length = n;
    return cp;
}

std::string Encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
}

// Unicode case mapping of the C.UTF-8 locale, whatever the process locale is.
char32_t Upper(char32_t cp) {
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 'a' + 'A' : cp;
    if (!utf8) return cp;
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), utf8));
}

}  // namespace

std::string StringUtility::FirstLetterToUpperCase(const std::string& s) {
    if (s.empty()) throw std::invalid_argument("There is no first letter");
    std::size_t length = 0;
    const char32_t first = DecodeFirst(s, length);
    if (length == 0) return s;  // not UTF-8 at its start: nothing to change
    return Encode(Upper(first)) + s.substr(length);
}

}  // namespace TesselKit
