#pragma once
// Reduces text to the characters it was made of, so that a conversion can be checked for lost characters:
// presentation forms become their letters (a lam-alef ligature both), a mirrored glyph and its original
// count as one, every digit counts as its value. Read from the Unicode data files on its own, apart
// from the converter's generated tables.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Utf8.h"

namespace RTLService::testing {

class BaseCharacters {
public:
    // Loads /usr/share/unicode/UnicodeData.txt and BidiMirroring.txt once; Error() says what failed.
    static const BaseCharacters& Instance();

    const std::string& Error() const { return error_; }

    // The sorted multiset of base characters of text.
    std::vector<char32_t> Of(std::u32string_view text) const;

    // Same, of UTF-8 text (bad bytes count as U+FFFD each, as the converter decodes them).
    std::vector<char32_t> OfUtf8(std::string_view text) const;

private:
    BaseCharacters();
    std::unordered_map<char32_t, std::u32string> forms_;
    std::unordered_map<char32_t, char32_t> mirrors_;
    std::string error_;
};

using platform::DecodeUtf8;
std::string Hex(std::u32string_view text);

}  // namespace RTLService::testing
