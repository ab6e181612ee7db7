// TextMeasure with the Debian font files: coverage of the app's scripts, sizes, missing fonts, the size setting.
#include <gtest/gtest.h>

#include <string>

#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/text/TextMeasure.h"

namespace platform {
namespace {

TEST(TextMeasure, LabelFontsCoverTheAppsScripts) {
    const TextMeasure& measure = TextMeasure::Default();
    ASSERT_TRUE(measure.HasFonts());
    // Latin, Hebrew, Arabic letters, presentation forms (peh, farsi yeh, lam-alef), digits, CJK.
    for (const char32_t c : {U'A', U'z', char32_t{0x05D0}, char32_t{0x0628}, char32_t{0xFB58}, char32_t{0xFBFF},
                             char32_t{0xFEFB}, char32_t{0xFEFC}, char32_t{0x0660}, char32_t{0x06F5}, char32_t{0x65E5},
                             char32_t{0x30A2}, char32_t{0x6F22}}) {
        EXPECT_TRUE(measure.HasGlyph(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(TextMeasure, WidthsFollowTheFonts) {
    const TextMeasure& measure = TextMeasure::Default();
    EXPECT_EQ(measure.Width("", 32), 0.f);
    // Ideographs are one em wide in Noto Sans CJK.
    EXPECT_FLOAT_EQ(measure.Width("日本語", 32), 96.f);
    // Harakat and joiners take no room; the letter they sit on does.
    EXPECT_GT(measure.Width("\uFE91", 32), 0.f);
    EXPECT_FLOAT_EQ(measure.Width("\uFE91\u064E\u0651", 32), measure.Width("\uFE91", 32));
    EXPECT_FLOAT_EQ(measure.Width("a\u200D\u200C\u200F\u2067b", 32), measure.Width("ab", 32));
    // Twice the size is twice as wide, give or take the whole-pixel rounding of each advance.
    const float small = measure.Width("Kestrel سلام שלום", 32);
    EXPECT_NEAR(measure.Width("Kestrel سلام שלום", 64), 2 * small, 17.f);
    // Not UTF-8: measured as replacement characters, not skipped.
    EXPECT_FLOAT_EQ(measure.Width("a\xFF", 32), measure.Width("a\uFFFD", 32));
}

TEST(TextMeasure, MissingFontIsAnErrorNotACrash) {
    ScopedLogCapture log;
    const TextMeasure measure({"/nonexistent/Font.ttf"});
    EXPECT_FALSE(measure.HasFonts());
    EXPECT_TRUE(log->Contains("Text measuring: font missing or unreadable: /nonexistent/Font.ttf"));
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 2u);
    EXPECT_FALSE(measure.HasGlyph(U'a'));
    EXPECT_FLOAT_EQ(measure.Width("abcd", 20), 40.f);
}

TEST(TextMeasure, FallsBackPerCharacter) {
    ScopedLogCapture log;
    const TextMeasure latinOnly({TextMeasure::kLabelFont});
    const TextMeasure both({TextMeasure::kLabelFont, TextMeasure::kCjkFont});
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    EXPECT_FALSE(latinOnly.HasGlyph(0x65E5));
    EXPECT_TRUE(both.HasGlyph(0x65E5));
    EXPECT_FLOAT_EQ(both.Width("ab", 32), latinOnly.Width("ab", 32));
    EXPECT_FLOAT_EQ(both.Width("ab日", 32), latinOnly.Width("ab", 32) + 32.f);
}

TEST(TextMeasure, DefaultSizeComesFromTheSetting) {
    const TextMeasure& measure = TextMeasure::Default();
    Settings::ClearOverrides();
    Settings::SetOverride(TextMeasure::kFontSizeSetting, "20");
    EXPECT_FLOAT_EQ(TextMeasure::DefaultFontSize(), 20.f);
    EXPECT_FLOAT_EQ(measure.Width("Kestrel"), measure.Width("Kestrel", 20));
    EXPECT_FLOAT_EQ(measure.Measurer()("Kestrel"), measure.Width("Kestrel", 20));
    EXPECT_FLOAT_EQ(measure.Measurer(TextStyle{40})("Kestrel"), measure.Width("Kestrel", 40));
    {
        ScopedLogCapture log;
        Settings::SetOverride(TextMeasure::kFontSizeSetting, "-5");
        EXPECT_FLOAT_EQ(TextMeasure::DefaultFontSize(), 32.f);
        EXPECT_FALSE(log->Texts(LogLevel::Warning).empty());
    }
    Settings::ClearOverrides();
    // A style without a usable size is the default size.
    EXPECT_FLOAT_EQ(measure.Width("Kestrel", 0.f), measure.Width("Kestrel", TextMeasure::DefaultFontSize()));
}

}  // namespace
}  // namespace platform
