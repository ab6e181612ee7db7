// RTL::ConvertWordWrap with a fake measurer: where lines break, what they contain, and that it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "rtl/RTL.h"
#include "rtl/support/BaseCharacters.h"

namespace RTLService {
namespace {

using testing::BaseCharacters;
using testing::DecodeUtf8;
using testing::Hex;
using NF = RTL::NumberFormat;

// Harakat and the invisible joiners and direction marks draw nothing.
bool IsZeroWidth(char32_t c) {
    // FakeWidth() and the base count in LinesFitAndNothingIsLost both use this test, so a letter
    // with its marks is 10 px wide and also one character there.
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// 10 px a character; Arabic letters that were not shaped into presentation forms 1000 px, so that a
// measurement of unconverted text shows.
float FakeWidth(std::string_view utf8) {
    float w = 0;
    for (const char32_t c : DecodeUtf8(utf8)) {
        if (IsZeroWidth(c)) continue;
        // Tatweel, U+0640, lies in the first range as well and costs 1000 px, so at the widths of
        // the random test a line may hold only one of them.
        const bool unshaped = (c >= 0x0621 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3);
        w += unshaped ? 1000.f : 10.f;
    }
    return w;
}

struct Case {
    const char* name;
    const char* input;
    float width;
    // Code points in the order the output holds them; for right-to-left rows that is drawing
    // order, so the last letter of a line comes first.
    std::u32string expected;
    bool ltr = false;
};

TEST(RTLWordWrap, BreaksWhereTheCasesSay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Widths follow from 10 px a character. In the first row "aaa bbb" takes exactly 70, and the
    // space kept behind it would make 80, so spaces at a break do not count against the width. In
    // the last row "12 34" needs 50 of 45 px and is split, yet both numbers take the digits that
    // the letters on an earlier line call for.
    const Case cases[] = {
        {"break at a space; the space stays at the line's end", "aaa bbb ccc", 70, U"aaa bbb \nccc", true},
        {"right-to-left lines: the kept space ends up on the left", "אבג דהו זחט", 70,
         U" \u05D5\u05D4\u05D3 \u05D2\u05D1\u05D0\n\u05D8\u05D7\u05D6"},
        {"a long word is broken between characters", "abcdefghij", 35, U"abc\ndef\nghi\nj", true},
        {"width below one character: one character a line", "ab cd", 5, U"a\nb \nc\nd", true},
        {"zero width", "ab", 0, U"a\nb", true},
        {"negative width", "ab", -3, U"a\nb", true},
        {"NaN width", "ab", nan, U"a\nb", true},
        {"infinite width", "ab cd ef", inf, U"ab cd ef", true},
        {"exact fit", "ab cd", 50, U"ab cd", true},
        {"marks stay with their letter; pieces shaped on their own", "بَبَ", 10, U"\uFE8F\u064E\n\uFE8F\u064E"},
        {"measured in drawn form", "سلام سلام", 40, U" \uFEE1\uFEFC\uFEB3\n\uFEE1\uFEFC\uFEB3"},
        {"line breaks of the text are kept", "ab cd\nef", 25, U"ab \ncd\nef", true},
        {"crlf kept", "ab\r\ncd", 100, U"ab\r\ncd", true},
        {"empty lines kept", "\n\n", 100, U"\n\n", true},
        {"spaces run stays together", "a  b", 15, U"a  \nb", true},
        {"leading spaces belong to the first word", "  ab", 100, U"  ab", true},
        {"empty", "", 10, U""},
        {"digits keep their context across broken lines", "کتاب 12 34", 45,
         U" \uFE8F\uFE8E\uFE98\uFB90\n \u06F1\u06F2\n\u06F3\u06F4"},
    };
    for (const Case& c : cases) {
        const std::string out = RTL::ConvertWordWrap(c.input, c.width, FakeWidth, NF::Context, c.ltr);
        // Compared as hex so that a failure shows code points instead of joined or reordered
        // glyphs.
        EXPECT_EQ(Hex(DecodeUtf8(out)), Hex(c.expected)) << c.name;
    }
}

TEST(RTLWordWrap, WithoutMeasureItIsConvert) {
    const char* text = "שלום עולם 12\nمرحبا";
    // A width of 1 would put each character on its own line if anything were measured, so equal
    // results show that the width is ignored.
    EXPECT_EQ(RTL::ConvertWordWrap(text, 1, RTL::Measure{}), RTL::Convert(text));
}

TEST(RTLWordWrap, NaNMeasureBreaksEveryCharacter) {
    // "abc" would fit in 100 px at the usual 10 px a character; a NaN measurement has to count as
    // too wide, and a line must still take one character or the wrapping would not end.
    const auto nanMeasure = [](std::string_view) { return std::numeric_limits<float>::quiet_NaN(); };
    EXPECT_EQ(RTL::ConvertWordWrap("abc", 100, nanMeasure, NF::Context, true), "a\nb\nc");
}

// Strips both ends because the space kept at a break is on the right in left-to-right output and
// on the left in right-to-left output.
std::u32string StripSpaces(std::u32string line) {
    auto space = [](char32_t c) { return c == U' ' || c == U'\t'; };
    while (!line.empty() && space(line.back())) line.pop_back();
    while (!line.empty() && space(line.front())) line.erase(line.begin());
    return line;
}

// Every line fits (or is one character), and only line breaks were added.
TEST(RTLWordWrap, LinesFitAndNothingIsLost) {
    const BaseCharacters& base = BaseCharacters::Instance();
    // With empty tables Of() would leave presentation forms as they are, and each shaped word
    // would look like lost text.
    ASSERT_EQ(base.Error(), "");
    const std::vector<std::string> words = {"سلام", "کتاب", "می\u200Cخوانم", "لَا", "مُحَمَّد", "שלום", "Kestrel",
                                            "2024", "(Ali)", "«بیا»", "ـــ", "supercalifragilistic", "،", "日本語"};
    // The fixed seed gives the same texts and widths on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) {
            if (k > 0) text += (random() % 7 == 0) ? "\n" : (random() % 5 == 0 ? "  " : " ");
            text += words[random() % words.size()];
        }
        // From 0 to 119 px: below 10 no character fits, and the 20 letters of the longest word,
        // 200 px, never do.
        const float width = static_cast<float>(random() % 120);
        const bool ltr = random() % 2;
        const std::u32string out = DecodeUtf8(RTL::ConvertWordWrap(text, width, FakeWidth, NF::Context, ltr));

        std::u32string line;
        // Runs one step past the end so that the last line, which has no break after it, is
        // checked too.
        for (std::size_t k = 0; k <= out.size(); ++k) {
            if (k < out.size() && out[k] != U'\n' && out[k] != U'\r') {
                line += out[k];
                continue;
            }
            const std::u32string content = StripSpaces(line);
            std::size_t bases = 0;
            for (const char32_t c : content) bases += IsZeroWidth(c) ? 0 : 1;
            // A single character may be wider than the line, since it cannot be split further;
            // marks on it do not add to bases.
            EXPECT_TRUE(FakeWidth(platform::EncodeUtf8(content)) <= width || bases == 1)
                << "line " << Hex(line) << " of " << text << " at width " << width;
            line.clear();
        }

        auto withoutBreaks = [](std::u32string s) {
            std::erase(s, U'\n');
            return s;
        };
        // Newlines are taken out of both sides because wrapping adds some. Spaces stay in, so one
        // dropped at a break would show.
        EXPECT_EQ(base.Of(withoutBreaks(out)), base.Of(withoutBreaks(DecodeUtf8(text)))) << text;
    }
}

// The search for a line's end measures O(log n) candidates, not one per word or character.
TEST(RTLWordWrap, MeasuresFewTimesAndEnds) {
    std::string manyWords;
    for (int i = 0; i < 1000; ++i) manyWords += "word ";
    int calls = 0;
    const auto counting = [&](std::string_view s) {
        ++calls;
        return FakeWidth(s);
    };
    const std::string oneLine = RTL::ConvertWordWrap(manyWords, 1e9f, counting, NF::Context, true);
    EXPECT_EQ(oneLine, manyWords);
    // The whole text fits on one line, so this counts the search alone: halving 1000 words takes
    // about 10 steps, while trying word after word would take 1000.
    EXPECT_LE(calls, 25);

    const std::string longWord(20000, 'x');
    const std::string broken = RTL::ConvertWordWrap(longWord, 1, FakeWidth, NF::Context, true);
    // One character a line gives 20000 letters and 19999 breaks between them, 39999 bytes, with no
    // break after the last.
    EXPECT_EQ(broken.size(), longWord.size() * 2 - 1);
}

}  // namespace
}  // namespace RTLService
