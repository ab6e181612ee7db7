// RTL::Convert on real sentences and on each rule it applies, checked code point by code point.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rtl/RTL.h"
#include "rtl/support/BaseCharacters.h"

namespace RTLService {
namespace {

using testing::BaseCharacters;
using testing::DecodeUtf8;
using testing::Hex;
using NF = RTL::NumberFormat;

std::u32string Converted(std::string_view text, NF format = NF::Context, bool ltr = false) {
    return DecodeUtf8(RTL::Convert(text, format, ltr));
}

struct Case {
    const char* name;
    const char* input;
    std::u32string expected;
    NF format = NF::Context;
    bool ltr = false;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Converted(c.input, c.format, c.ltr)), Hex(c.expected)) << c.name << ": " << c.input;
    }
}

// Expected strings are in drawing order, left to right, as a label gets them.
TEST(RTLConvert, RealSentences) {
    RunCases({
        // ZWNJ in می‌خوانم keeps meem-yeh apart from khah; Persian digit kept; Latin word in brackets,
        // which face the right way after mirroring.
        {"persian", "من ۲ کتاب (Kestrel) می‌خوانم.",
         U".\uFEE2\uFEE7\uFE8D\uFEEE\uFEA7\u200C\uFBFD\uFEE3 (Kestrel) \uFE8F\uFE8E\uFE98\uFB90 \u06F2 \uFEE6\uFEE3"},
        // Two lines reordered on their own; ASCII digits become Persian digits (the text has پ and ی);
        // guillemets mirrored; peh, gaf and farsi yeh in their joined forms.
        {"persian two lines", "سال 2024\nپدر (Ali) گفت: «بیا!»",
         U"\u06F2\u06F0\u06F2\u06F4 \uFEDD\uFE8E\uFEB3\n"
         U"\u00AB!\uFE8E\uFBFF\uFE91\u00BB :\uFE96\uFED4\uFB94 (Ali) \uFEAD\uFEAA\uFB58"},
        // Harakat do not break joining and follow their letters; lam-alef isolated ligature in brackets;
        // a Latin word and a version number stay in reading order.
        {"arabic with harakat", "مَرْحَبًا بِكُمْ في Kestrel 2.0 [لا تقلق]",
         U"[\uFED6\uFEE0\uFED8\uFE97 \uFEFB] Kestrel 2.0 \uFEF2\uFED3 "
         U"\uFEE2\u0652\uFEDC\u064F\uFE91\u0650 \uFE8E\uFE92\u064B\uFEA3\u064E\uFEAE\u0652\uFEE3\u064E"},
        // Final lam-alef in السلام; digits after an Arabic letter in Arabic text become U+0660 digits.
        {"arabic", "السلام عليكم، عمري 25 سنة.",
         U".\uFE94\uFEE8\uFEB3 \u0662\u0665 \uFEF1\uFEAE\uFEE4\uFECB \u060C\uFEE2\uFEDC\uFEF4\uFEE0\uFECB "
         U"\uFEE1\uFEFC\uFEB4\uFEDF\uFE8D"},
        // Hebrew is only reordered; digits after a Hebrew letter stay ASCII.
        {"hebrew", "אני גר ב-Tel Aviv מאז 2019 (בערך).",
         U".(\u05DA\u05E8\u05E2\u05D1) 2019 \u05D6\u05D0\u05DE Tel Aviv-\u05D1 \u05E8\u05D2 \u05D9\u05E0\u05D0"},
        {"hebrew crlf", "שלום עולם\r\nתודה (2)", U"\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9\r\n(2) \u05D4\u05D3\u05D5\u05EA"},
    });
}

TEST(RTLConvert, JoiningRules) {
    RunCases({
        {"lam-alef isolated", "لا", U"\uFEFB"},
        {"lam-alef final after seen", "سلا", U"\uFEFC\uFEB3"},
        {"lam with hamza-above alef", "لأ", U"\uFEF7"},
        {"lam with hamza-below alef", "لإ", U"\uFEF9"},
        {"lam with madda alef", "لآ", U"\uFEF5"},
        {"haraka between lam and alef follows the ligature", "لَا", U"\uFEFB\u064E"},
        {"haraka is transparent", "بَب", U"\uFE90\uFE91\u064E"},
        {"shadda and fatha stay in order after their letter", "بَّب", U"\uFE90\uFE91\u064E\u0651"},
        {"tatweel joins", "بـ", U"\u0640\uFE91"},
        {"tatweel between letters", "بـب", U"\uFE90\u0640\uFE91"},
        {"zwj joins", "ب\u200D", U"\u200D\uFE91"},
        {"zwnj breaks joining", "ب\u200Cب", U"\uFE8F\u200C\uFE8F"},
        {"zwj between lam and alef keeps them joined but apart", "ل\u200Dا", U"\uFE8E\u200D\uFEDF"},
        {"persian letters", "پچژگ", U"\uFB92\uFB8B\uFB7D\uFB58"},
        {"keheh and farsi yeh", "کی", U"\uFBFD\uFB90"},
        {"urdu tteh and yeh barree", "ٹے", U"\uFBAF\uFB68"},
        {"urdu heh goal and noon ghunna", "ہں", U"\uFB9F\uFBA8"},
        {"right-joining letters join nothing after them", "داد", U"\uFEA9\uFE8D\uFEA9"},
        {"hamza does not join", "بءب", U"\uFE8F\u0621\uFE8F"},
        {"no joining across a direction change", "ب\u202Aب\u202C", U"\u202C\uFE8F\u202A\uFE8F"},
        {"brackets mirrored in right-to-left runs", "(ا)", U"(\uFE8D)"},
        {"brackets around Latin in a left-to-right line stay", "a(b)c", U"a(b)c", NF::Context, true},
        {"left-to-right paragraph keeps Latin first", "Hello שלום world", U"Hello \u05DD\u05D5\u05DC\u05E9 world",
         NF::Context, true},
        {"embedded Arabic in a left-to-right paragraph", "see سلام.", U"see \uFEE1\uFEFC\uFEB3.", NF::Context, true},
    });
}

TEST(RTLConvert, NumberFormatsShapeEveryKindOfDigit) {
    // ١ (Arabic-Indic), 2 (ASCII), ۳ (extended): no letters, so only the format decides.
    RunCases({
        {"arabic", "١2۳", U"\u0661\u0662\u0663", NF::Arabic},
        {"farsi", "١2۳", U"\u06F1\u06F2\u06F3", NF::Farsi},
        {"english", "١2۳", U"123", NF::English},
        {"context without letters keeps digits", "١2۳", U"\u06612\u06F3", NF::Context},
        {"english in arabic text", "عمر 25", U"25 \uFEAE\uFEE4\uFECB", NF::English},
        {"farsi in arabic text", "عمر 25", U"\u06F2\u06F5 \uFEAE\uFEE4\uFECB", NF::Farsi},
        {"arabic in hebrew text", "גיל 25", U"\u0662\u0665 \u05DC\u05D9\u05D2", NF::Arabic},
    });
}

// The rule of NumberFormat::Context: the nearest letter before the digits decides (after them when
// none comes before); Arabic-script letters give Persian digits in a text with Persian or Urdu letters.
TEST(RTLConvert, ContextDigitsFollowTheNearestLetter) {
    RunCases({
        {"after an arabic letter", "عمر 25", U"\u0662\u0665 \uFEAE\uFEE4\uFECB"},
        {"persian text", "25 کتاب", U"\uFE8F\uFE8E\uFE98\uFB90 \u06F2\u06F5"},
        {"after a hebrew letter", "גיל 25", U"25 \u05DC\u05D9\u05D2"},
        {"after a latin letter in persian text", "کتاب abc 25", U"abc 25 \uFE8F\uFE8E\uFE98\uFB90"},
        {"before any letter: the first letter", "25 abc", U"abc 25"},
        {"arabic-indic digits before latin", "\u0662\u0665 abc", U"abc 25"},
        {"the letter may be on an earlier line", "کتاب\n25", U"\uFE8F\uFE8E\uFE98\uFB90\n\u06F2\u06F5"},
        {"persian digits mark persian text", "عمر ۲ و 25", U"\u06F2\u06F5 \uFEED \u06F2 \uFEAE\uFEE4\uFECB"},
    });
}

TEST(RTLConvert, LineBreaksAreKeptAndBoundReordering) {
    RunCases({
        {"single letters", "א\n\nב\r\nג\u2029ד\n", U"\u05D0\n\n\u05D1\r\n\u05D2\u2029\u05D3\n"},
        {"each line reversed on its own", "אב\nגד", U"\u05D1\u05D0\n\u05D3\u05D2"},
        {"carriage return alone", "אב\rגד", U"\u05D1\u05D0\r\u05D3\u05D2"},
        {"line separator", "אב\u2028גד", U"\u05D1\u05D0\u2028\u05D3\u05D2"},
        {"joining stops at a line break", "ب\nب", U"\uFE8F\n\uFE8F"},
        {"empty", "", U""},
        {"only breaks", "\n\r\n", U"\n\r\n"},
    });
}

TEST(RTLConvert, BadUtf8BecomesReplacementCharacters) {
    // FFFD is neutral: at the end of a right-to-left line it goes to the left.
    EXPECT_EQ(Hex(Converted("\xD7\x90\xFF")), Hex(U"\uFFFD\u05D0"));
    EXPECT_EQ(Hex(Converted("a\xC3")), Hex(U"\uFFFDa"));
    EXPECT_EQ(Hex(Converted(std::string("\0\xE0\x80", 3), NF::Context, true)), Hex(std::u32string(U"\0\uFFFD\uFFFD", 3)));
}

TEST(RTLConvert, ConversionsReuseNoState) {
    const std::string persian = "25 کتاب";
    const std::u32string first = Converted(persian);
    Converted("עברית 12 (x)\nمرحبا", NF::Arabic, true);
    EXPECT_EQ(Hex(Converted(persian)), Hex(first));
}

// Nothing is lost: the multiset of base characters survives, modulo shaping, mirroring and digits.
TEST(RTLConvert, NoCharacterIsLost) {
    const BaseCharacters& base = BaseCharacters::Instance();
    ASSERT_EQ(base.Error(), "");
    const std::vector<std::string> fragments = {
        "سلام", " ", "(", ")", "[", "]", "{", "}", "<", ">", "«", "»", "Hello", "123", "4.5", "٣٤", "۵۶", "-", "%",
        "!", ",", "،", "؟", "لا", "لأ", "لإ", "لآ", "لَا", "الله", "مُحَمَّد", "پدر", "گاو", "چیز", "ژاله", "کتاب",
        "می\u200Cخوانم", "ٹ", "ڈ", "ڑ", "ں", "ہ", "ے", "שלום", "עולם", "ـ", "\u200D", "\u200C", "\u064B", "\u0651",
        "\u202B", "\u202C", "\u202E", "\u2067", "\u2068", "\u2069", "\u200F", "\u200E", "\t", "\n", "\r\n", "日本",
        "\xFF", "\xE2\x82"};
    std::mt19937 random(20240611);
    std::vector<std::string> texts = {"من ۲ کتاب (Kestrel) می‌خوانم.", "مَرْحَبًا بِكُمْ في Kestrel 2.0 [لا تقلق]",
                                      "אני גר ב-Tel Aviv מאז 2019 (בערך)."};
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        const int parts = 1 + static_cast<int>(random() % 16);
        for (int k = 0; k < parts; ++k) text += fragments[random() % fragments.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const auto expected = base.OfUtf8(text);
        for (const NF format : {NF::Arabic, NF::Farsi, NF::English, NF::Context}) {
            for (const bool ltr : {false, true}) {
                const std::string out = RTL::Convert(text, format, ltr);
                ASSERT_EQ(base.OfUtf8(out), expected) << "input " << Hex(DecodeUtf8(text)) << "\noutput "
                                                      << Hex(DecodeUtf8(out));
            }
        }
    }
}

TEST(RTLCharacterTests, ClassifyByDirectionAndDigits) {
    struct Row {
        char32_t c;
        bool rtl, rtlNumber, ltr, ltrNumber;
    };
    const Row rows[] = {
        {U'a', false, false, true, false},      {U'5', false, false, false, true},
        {0x05D0, true, false, false, false},    {0x0628, true, false, false, false},
        {0xFEFB, true, false, false, false},    {0x0665, false, true, false, false},
        {0x06F5, false, true, false, false},    {U' ', false, false, false, false},
        {U'(', false, false, false, false},     {0x064E, false, false, false, false},
        {0x65E5, false, false, true, false},    {0x110000, false, false, false, false},
    };
    for (const Row& r : rows) {
        const std::string id = Hex(std::u32string(1, r.c));
        EXPECT_EQ(RTL::IsRTL(r.c), r.rtl) << id;
        EXPECT_EQ(RTL::IsRTLNumber(r.c), r.rtlNumber) << id;
        EXPECT_EQ(RTL::IsLTR(r.c), r.ltr) << id;
        EXPECT_EQ(RTL::IsLTRNumber(r.c), r.ltrNumber) << id;
        EXPECT_EQ(RTL::IsNumber(r.c), r.rtlNumber || r.ltrNumber) << id;
    }
}

}  // namespace
}  // namespace RTLService
