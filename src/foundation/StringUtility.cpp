#include "foundation/StringUtility.h"

#include <locale.h>
#include <wctype.h>

#include <stdexcept>

#include "platform/core/Utf8.h"

namespace TesselKit {
namespace {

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
    const char32_t first = platform::NextCodePoint(s, length);
    // Not UTF-8 at its start: nothing to change.
    if (platform::FindInvalidUtf8(std::string_view(s).substr(0, length)) == 0) return s;
    return platform::EncodeUtf8(Upper(first)) + s.substr(length);
}

}  // namespace TesselKit
