// UTF-8 as every module reads and writes it: one U+FFFD per maximal ill-formed subpart when
// decoding, U+FFFD for what has no UTF-8 form when encoding.
#include "platform/core/Utf8.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

std::string Hex(std::u32string_view text) {
    std::string s;
    char buf[16];
    for (const char32_t c : text) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        s += buf;
    }
    return s;
}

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
        {"\xEF\xBF\xBD", U"\uFFFD", npos},  // a real replacement character is no error
        {"\x80", U"\uFFFD", 0},
        {"\xC0\x80", U"\uFFFD\uFFFD", 0},                      // overlong lead byte
        {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD", 0},            // overlong three bytes
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 0},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0},  // beyond U+10FFFF
        {"\xF5", U"\uFFFD", 0},
        {"x\xE2\x82", U"x\uFFFD", 1},  // cut short at the end
        {"\xE2\x82x", U"\uFFFDx", 0},  // cut short before ASCII
        {"\xF0\x9F\x98\xD7\x90", U"\uFFFD\u05D0", 0},
        {"\xFF\xFE", U"\uFFFD\uFFFD", 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Hex(DecodeUtf8(r.bytes)), Hex(r.decoded)) << Hex(r.decoded);
        std::vector<char32_t> appended{U'>'};
        DecodeUtf8(r.bytes, appended);
        EXPECT_EQ(Hex(std::u32string(appended.begin(), appended.end())), Hex(U">" + r.decoded));
        EXPECT_EQ(FindInvalidUtf8(r.bytes), r.firstInvalid) << Hex(r.decoded);
        // Character by character the same as all at once.
        std::u32string stepped;
        for (std::size_t i = 0; i < r.bytes.size();) stepped += NextCodePoint(r.bytes, i);
        EXPECT_EQ(Hex(stepped), Hex(r.decoded));
        if (r.firstInvalid == npos) {
            EXPECT_EQ(EncodeUtf8(r.decoded), r.bytes);
        }
    }
}

TEST(Utf8, EncodesWhatHasNoFormAsReplacement) {
    struct Row {
        char32_t c;
        std::string bytes;
    };
    const Row rows[] = {
        {U'\0', std::string("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // lone surrogates
        {0xDBFF, "\xEF\xBF\xBD"},
        {0xDC00, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},  // out of range
        {0x7FFFFFFF, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(EncodeUtf8(r.c), r.bytes) << Hex(std::u32string(1, r.c));
        std::string appended = "<";
        AppendUtf8(r.c, appended);
        EXPECT_EQ(appended, "<" + r.bytes);
        EXPECT_EQ(FindInvalidUtf8(r.bytes), std::string::npos);
    }
    // Whole texts, with a surrogate pair written as two code points: two replacements, never
    // a six-byte sequence that other readers would take apart differently.
    const std::u32string text{U'a', char32_t(0xD83D), char32_t(0xDE00), U'b', char32_t(0x110000)};
    EXPECT_EQ(EncodeUtf8(text), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(std::vector<char32_t>(text.begin(), text.end())), EncodeUtf8(text));
}

}  // namespace
}  // namespace platform
