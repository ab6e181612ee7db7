/*
 * Checks colour parsing, conversion between float channels and bytes, colour arithmetic, and the
 * HSV and gamma conversions. Most tests walk a table of inputs with expected values worked out by
 * hand, and stream the input into the failure message. Parsed colours are compared as bytes, which
 * avoids float rounding in the comparison, while the arithmetic is compared as Color.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/ColorUtility.h"

namespace platform {
namespace {

struct ParseCase {
    std::string text;
    Color32 expected;
};

TEST(ColorUtility, ParsesHtmlStrings) {
    // A missing alpha means 255. In the short forms each digit is doubled, so "a" becomes 0xaa.
    // Colour names match in any mix of case.
    const std::vector<ParseCase> cases = {
        {"#FF0000", {255, 0, 0, 255}},      {"#00ff0080", {0, 255, 0, 128}},   {"#abc", {0xaa, 0xbb, 0xcc, 255}},
        {"#abcd", {0xaa, 0xbb, 0xcc, 0xdd}}, {"#123456", {0x12, 0x34, 0x56, 255}}, {"#00000000", {0, 0, 0, 0}},
        {"red", {255, 0, 0, 255}},          {"Orange", {255, 165, 0, 255}},    {"GREY", {128, 128, 128, 255}},
    };
    for (const ParseCase& c : cases) {
        // Magenta is none of the expected results, so a parser that reports success without
        // writing the colour fails.
        Color color = Color::magenta;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, color)) << c.text;
        EXPECT_EQ(static_cast<Color32>(color), c.expected) << c.text << " gave " << color;
    }
    Color half;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString("#00FF0080", half));
    // The channel is the byte divided by 255, so 0x80 gives about 0.502 and not 0.5.
    EXPECT_FLOAT_EQ(half.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(half.g, 1.0f);
}

TEST(ColorUtility, RejectsBadStringsAndKeepsTheColour) {
    // Covers wrong digit counts, a missing '#', stray spaces and names with extra letters.
    // "#-12345" and "#12 456" have the right length, so the length check alone does not catch
    // them; every character must be a hex digit.
    const std::vector<std::string> bad = {"",         "#",       "#12",      "#12345",  "#1234567", "#123456789",
                                          "#GGGGGG",  "#12 456", "FF0000",   "#-12345", " #FF0000", "#FF0000 ",
                                          "reddish",  "#ff00ffz"};
    for (const std::string& text : bad) {
        Color color = Color::cyan;
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, color)) << "'" << text << "'";
        EXPECT_TRUE(color == Color::cyan) << "'" << text << "' changed the colour";
    }
    Color color = Color::cyan;
    // HexToColor accepts an optional single '#' but no colour names, and a failure leaves the
    // output as it was.
    EXPECT_FALSE(ColorUtility::HexToColor("red", color));
    EXPECT_FALSE(ColorUtility::HexToColor("##FF0000", color));
    EXPECT_TRUE(color == Color::cyan);
}

TEST(ColorUtility, HexToColorAndBack) {
    Color color;
    ASSERT_TRUE(ColorUtility::HexToColor("FF8000", color));
    EXPECT_EQ(static_cast<Color32>(color), Color32(255, 128, 0, 255));
    ASSERT_TRUE(ColorUtility::HexToColor("#11223344", color));
    // Bytes survive the trip through floats: 0x11 / 255 * 255 rounds back to 0x11.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(color), "11223344");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(color), "112233");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(1, 0.5f, 0, 1)), "FF8000FF");
}

TEST(Color, ToBytesRoundsAndClamps) {
    struct Case {
        float channel;
        int byte;
    };
    // 0.5 * 255 = 127.5 goes to the even 128.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 255}, {0.5f, 128}, {0.498f, 127}, {1.7f, 255}, {-0.3f, 0},
                                           {0.2f, 51}}) {
        // Channels are rounded, not truncated: 0.498 * 255 = 126.99 gives 127. Values outside 0 to
        // 1 are clamped first, so 1.7 gives 255 rather than wrapping around.
        Color32 bytes = Color(c.channel, c.channel, c.channel, c.channel);
        EXPECT_EQ(bytes.r, c.byte) << c.channel;
        EXPECT_EQ(bytes.a, c.byte) << c.channel;
    }
    Color back = Color32(51, 102, 255, 0);
    EXPECT_FLOAT_EQ(back.r, 0.2f);
    EXPECT_FLOAT_EQ(back.g, 0.4f);
    EXPECT_FLOAT_EQ(back.b, 1.0f);
    EXPECT_FLOAT_EQ(back.a, 0.0f);
    // Lerp between bytes truncates, so 127.5 gives 127 here although the conversion from float
    // gives 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 255, 255, 255), 0.5f), Color32(127, 127, 127, 127));
}

TEST(Color, ArithmeticLerpAndGrayscale) {
    EXPECT_EQ(Color(1, 0.5f, 0.25f).a, 1.0f);
    Color defaulted;
    // A default Color is fully transparent, unlike one built from three channels, whose alpha is
    // 1.
    EXPECT_EQ(defaulted.a, 0.0f);
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.25f) == Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 4) == Color::white);
    // Extrapolates each channel: 0 + -1 * (1 - 0) = -1, while alpha stays 1 because both ends have
    // 1.
    EXPECT_TRUE(Color::LerpUnclamped(Color::black, Color::white, -1) == Color(-1, -1, -1, 1));
    EXPECT_TRUE(Color::Lerp(Color::clear, Color::red, 0.5f) == Color(0.5f, 0, 0, 0.5f));
    EXPECT_TRUE(Color::white * Color(0.5f, 0.25f, 1, 0.5f) == Color(0.5f, 0.25f, 1, 0.5f));
    // Alpha takes part in the arithmetic and nothing is clamped, so 1 + 1 = 2.
    EXPECT_TRUE(Color::red + Color::blue == Color(1, 0, 1, 2));
    EXPECT_TRUE(Color::white - Color::red == Color(0, 1, 1, 0));
    EXPECT_TRUE(Color::white * 0.5f == Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Color::white / 4 == Color(0.25f, 0.25f, 0.25f, 0.25f));
    // Equality has a tolerance, but a difference of 0.001 in one channel is already outside it.
    EXPECT_FALSE(Color::white == Color(1, 1, 1, 0.999f));
    // The channel weights sum to 1; with 0.299 for red and 0.587 for green, blue has 0.114.
    EXPECT_NEAR(Color::white.grayscale(), 1.0f, 1e-6f);
    EXPECT_NEAR(Color::red.grayscale(), 0.299f, 1e-6f);
    EXPECT_NEAR(Color::green.grayscale(), 0.587f, 1e-6f);
    EXPECT_EQ(Color::gray, Color::grey);
    EXPECT_EQ(Color(1, 0.5f, 0).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
    EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
}

TEST(Color, HsvRoundTrip) {
    struct Case {
        Color rgb;
        float h, s, v;
    };
    // Hue is a fraction of the full circle, with each sixth running between neighbouring pure
    // colours. For (0.2, 0.4, 0.8), v is 0.8, s is (0.8 - 0.2) / 0.8 = 0.75 and h is (4 + (0.2 -
    // 0.4) / 0.6) / 6 = 0.6111. Greys have no hue and report 0.
    const std::vector<Case> cases = {
        {Color::red, 0, 1, 1},          {Color::green, 1.0f / 3, 1, 1}, {Color::blue, 2.0f / 3, 1, 1},
        {Color(1, 0.5f, 0), 1.0f / 12, 1, 1}, {Color(0.5f, 0.5f, 0.5f), 0, 0, 0.5f}, {Color::black, 0, 0, 0},
        {Color(1, 0, 0.5f), 11.0f / 12, 1, 1},  {Color(0.5f, 1, 0), 0.25f, 1, 1},      {Color(0, 1, 0.5f), 2.5f / 6, 1, 1},
        {Color(0, 0.5f, 1), 3.5f / 6, 1, 1},     {Color(0.5f, 0, 1), 0.75f, 1, 1},      {Color(0.2f, 0.4f, 0.8f), 0.6111111f, 0.75f, 0.8f},
    };
    for (const Case& c : cases) {
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb;
        EXPECT_NEAR(s, c.s, 1e-5f) << c.rgb;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.rgb;
        EXPECT_TRUE(Color::HSVToRGB(h, s, v) == Color(c.rgb.r, c.rgb.g, c.rgb.b, 1)) << c.rgb;
    }
    EXPECT_TRUE(Color::HSVToRGB(1.0f + 1.0f / 3, 1, 1) == Color::green);  // hue wraps
}

TEST(Color, GammaAndLinear) {
    EXPECT_NEAR(Color(0.5f, 0, 1).linear().r, 0.214041f, 1e-5f);
    EXPECT_NEAR(Color(0.214041f, 0, 1).gamma().r, 0.5f, 1e-5f);
    EXPECT_EQ(Color(0.5f, 0, 1, 0.3f).linear().a, 0.3f);
    // Near black the sRGB curve is a straight line, value / 12.92 = 0.000774. The power curve
    // would give about 0.00124 here, so this catches the wrong branch.
    EXPECT_NEAR(Color(0.01f, 0, 0).linear().r, 0.01f / 12.92f, 1e-7f);
}

}  // namespace
}  // namespace platform
