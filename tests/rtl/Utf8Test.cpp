// Decoding of bad UTF-8: one U+FFFD per maximal ill-formed subpart, as the Unicode Standard recommends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Utf8.h"
#include "rtl/support/BaseCharacters.h"

namespace RTLService {
namespace {

TEST(Utf8, DecodesAndReplacesMaximalSubparts) {
    struct Row {
        std::string bytes;
        std::u32string decoded;
        std::size_t firstInvalid;
    };
    const auto npos = std::string::npos;
    const Row rows[] = {
        {"a\xD7\x90\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u05D0\u20AC\U0001F600", npos},
        {std::string("\0", 1), std::u32string(1, U'\0'), npos},
        {"\x80", U"\uFFFD", 0},
        {"\xC0\x80", U"\uFFFD\uFFFD", 0},          // overlong lead byte
        {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD", 0},  // overlong three bytes
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 0},  // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0},  // beyond U+10FFFF
        {"\xF5", U"\uFFFD", 0},
        {"x\xE2\x82", U"x\uFFFD", 1},       // cut short at the end
        {"\xE2\x82x", U"\uFFFDx", 0},       // cut short before ASCII
        {"\xF0\x9F\x98\xD7\x90", U"\uFFFD\u05D0", 0},
        {"\xFF\xFE", U"\uFFFD\uFFFD", 0},
    };
    for (const Row& r : rows) {
        std::vector<char32_t> out;
        utf8::Decode(r.bytes, out);
        EXPECT_EQ(testing::Hex(std::u32string(out.begin(), out.end())), testing::Hex(r.decoded)) << testing::Hex(r.decoded);
        EXPECT_EQ(utf8::FindInvalid(r.bytes), r.firstInvalid) << testing::Hex(r.decoded);
        if (r.firstInvalid == npos) {
            EXPECT_EQ(utf8::Encode(out), r.bytes);
        }
    }
}

}  // namespace
}  // namespace RTLService
