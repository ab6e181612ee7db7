// Labels drawn from the glyph atlas: glyphs inside their rect, alignment, wrapping and
// overflow, invisible characters, 3D text, and the layout rules on their own.
#include <algorithm>

#include "RenderFixture.h"
#include "platform/render/TextLayout.h"
#include "platform/text/GlyphRaster.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

using namespace render_test;
using platform::render::CharWidth;
using platform::render::LayoutLines;
using platform::render::TextBlockStyle;
using platform::render::WrapLines;

namespace {

// The box around every pixel brighter than the background, and how many there are.
struct Ink {
    int count = 0;
    // The box starts inside out, so the first bright pixel sets all four sides. Without any ink it
    // stays that way (x0 is 1 << 30, x1 is -1), which is why tests look at `count` before they
    // trust the sides.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// Scans the whole picture. The sides are inclusive pixel positions, so a width is x1 - x0 + 1, and
// y counts from the bottom.
Ink FindInk(const Texture2D& frame) {
    Ink ink;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Color32 c = frame.GetPixel(x, y);
            // Drops the background and the faintest smoothed edges: a grey of 39 sums to 117 and
            // is skipped, a grey of 40 sums to 120 and counts.
            if (c.r + c.g + c.b < 120) continue;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x);
            ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x);
            ink.y1 = std::max(ink.y1, y);
        }
    return ink;
}

class TextRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked about
        // here before anything is made for drawing.
        if (IsSkipped()) return;
        // A static hook, shared by every Text in the process. It measures with the same
        // TextMeasure that the tests compare against, and leaves the font style out.
        Text::widthOf = [](std::string_view s, float size, FontStyle) { return TextMeasure::Default().Width(s, size); };
        MakeCamera("cam", Vector3(0, 0, -10), Color::black);
        canvas = MakeOverlayCanvas();
    }
    void TearDown() override {
        // Puts the shared hook back so that it does not reach later tests. TearDown also runs
        // after a skipped SetUp, where this changes nothing that matters.
        Text::widthOf = nullptr;
        RenderTest::TearDown();
    }
    // A white label in the rect x 30..130, y 40..80.
    platform::Text* Label(const std::string& text, TextAnchor alignment = TextAnchor::UpperLeft) {
        // The element is placed by its centre: 80 -/+ 50 gives x 30..130 and 60 -/+ 20 gives y
        // 40..80.
        auto* t = MakeElement(*canvas, "label", Vector2(80, 60), Vector2(100, 40))->AddComponent<platform::Text>();
        t->text = text;
        t->fontSize = 14;
        t->alignment = alignment;
        return t;
    }
    Canvas* canvas = nullptr;
};

TEST_F(TextRenderTest, ALabelsGlyphsLieInsideItsRect) {
    Label("Kestrel");
    auto frame = Frame();
    Keep("label");
    const Ink ink = FindInk(*frame);
    // Fatal, since the box of an empty picture holds only its starting values.
    ASSERT_GT(ink.count, 40) << "the glyphs are drawn";
    EXPECT_GE(ink.x0, 30);
    // The right edge at 130 is exclusive, so 129 is the last pixel inside; the top edge at 80
    // gives 79 in the same way.
    EXPECT_LE(ink.x1, 129);
    EXPECT_GE(ink.y0, 40);
    EXPECT_LE(ink.y1, 79);
    // Upper left: the ink starts at the left edge and the top line.
    EXPECT_LE(ink.x0, 33);
    // With y going up, the top line is found through the largest y. The ten pixels of slack leave
    // room for the space above the letters.
    EXPECT_GE(ink.y1, 70);
    // About as wide as the label font measures it.
    const float measured = TextMeasure::Default().Width("Kestrel", 14);
    // The 1 turns inclusive ends into a width. Three pixels of tolerance cover the blank margins
    // beside the outer letters and the smoothed edges.
    EXPECT_NEAR(ink.x1 - ink.x0 + 1, measured, 3);
}

// Centres follow from the rect x 30..130, y 40..80: about 7 pixels in from a side (37 or 123) and
// 8 from the top or bottom (72 or 48).
struct AlignCase {
    TextAnchor alignment;
    float centreX, centreY;  // where the ink's centre should be, pixels
};

class AlignmentTest : public TextRenderTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignmentTest, AlignmentPlacesTheLineInTheRect) {
    Label("ab", GetParam().alignment);
    const Ink ink = FindInk(*Frame());
    ASSERT_GT(ink.count, 10);
    // The tolerances keep the anchors apart: the columns 37, 80 and 123 are 43 pixels from each
    // other and the rows 48, 60 and 72 are 12.
    EXPECT_NEAR((ink.x0 + ink.x1) / 2.f, GetParam().centreX, 8);
    EXPECT_NEAR((ink.y0 + ink.y1) / 2.f, GetParam().centreY, 6);
}

INSTANTIATE_TEST_SUITE_P(Anchors, AlignmentTest,
                         ::testing::Values(AlignCase{TextAnchor::UpperLeft, 37, 72}, AlignCase{TextAnchor::MiddleCenter, 80, 60},
                                           AlignCase{TextAnchor::LowerRight, 123, 48}, AlignCase{TextAnchor::UpperRight, 123, 72},
                                           AlignCase{TextAnchor::LowerLeft, 37, 48}));

TEST_F(TextRenderTest, LongTextWrapsInsideTheRectOrOverflowsItWhenToldTo) {
    platform::Text* t = Label("one two three four five six");
    Ink wrapped = FindInk(*Frame());
    Keep("wrapped");
    EXPECT_LE(wrapped.x1, 129) << "wrapped lines stay in the rect";
    // The ink of a single line at this size stays below 18 pixels, as the overflow case further
    // down checks, so more than 20 takes a second line.
    EXPECT_GT(wrapped.y1 - wrapped.y0, 20) << "on two lines";
    EXPECT_GE(wrapped.y0, 40) << "truncated at the bottom";

    // Changes the label that was already drawn, so the next frame must lay it out afresh.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    Ink overflow = FindInk(*Frame());
    EXPECT_GT(overflow.x1, 135) << "one line, past the right edge";
    EXPECT_LT(overflow.y1 - overflow.y0, 18);
}

TEST_F(TextRenderTest, InvisibleFormatCharactersDrawAsNothing) {
    platform::Text* t = Label("AB CD");
    auto plain = Frame();
    t->text = "A\u200BB \u200E\u202BC\u2060\uFEFFD";
    auto marked = Frame();
    // Every pixel is compared with no tolerance, so a hidden character that merely moved the next
    // letter would also be noticed.
    int different = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) different += Near(plain->GetPixel(x, y), marked->GetPixel(x, y), 0) ? 0 : 1;
    EXPECT_EQ(different, 0);
}

TEST_F(TextRenderTest, TextInTheWorldFacesTheCameraAtItsAnchor) {
    // The camera made in SetUp, switched from perspective so that sizes in pixels can be worked
    // out.
    Camera* cam = Camera::main();
    cam->orthographic = true;
    cam->orthographicSize = 6;  // 10 pixels a unit
    SceneObject* o = SceneObject::Create("label3d");
    auto* tm = o->AddComponent<TextMesh>();
    tm->text = "Hi";
    tm->fontSize = 40;
    tm->characterSize = 0.5f;  // 40 font pixels x 0.05 units: about 2 units, 20 screen pixels tall
    tm->anchor = TextAnchor::LowerLeft;
    tm->color = Color::white;
    const Ink ink = FindInk(*Frame());
    Keep("textmesh");
    ASSERT_GT(ink.count, 30);
    // The anchor (lower left) is the object's position, the screen's centre.
    EXPECT_GE(ink.x0, 80);
    EXPECT_LE(ink.x0, 84);
    EXPECT_GE(ink.y0, 59);
    EXPECT_LE(ink.y1, 82);
    // The lower limit for the top of the ink catches text drawn far too small or hanging below its
    // anchor.
    EXPECT_GT(ink.y1, 70);
}

// --- layout without pixels ---

TEST(TextLayoutTest, LinesGoTopDownWithTheirBaselinesOneLineHeightApart) {
    TextBlockStyle style;
    style.fontSize = 10;
    style.lineHeight = 12;
    style.metrics = FontMetrics{8, -2, 12};
    // A fixed width per character makes each position plain arithmetic and needs no installed
    // font.
    const CharWidth width = [](char32_t) { return 5.f; };
    const auto glyphs = LayoutLines({"ab", "c"}, Rect(0, 0, 100, 40), style, width);
    ASSERT_EQ(glyphs.size(), 3u);
    // The glyphs of all lines come in one flat list: "a" at 0, "b" one width further at 5, and "c"
    // back at 0 because it starts the second line.
    EXPECT_FLOAT_EQ(glyphs[0].x, 0);
    EXPECT_FLOAT_EQ(glyphs[1].x, 5);
    EXPECT_FLOAT_EQ(glyphs[2].x, 0);
    // The 10-pixel glyph box centred in a 12-pixel line under the top (40): baseline 40 - 1 - 8.
    EXPECT_FLOAT_EQ(glyphs[0].baseline, 31);
    EXPECT_FLOAT_EQ(glyphs[2].baseline, 19);

    // 1 means right and bottom, where the untouched defaults gave left and top. Each line is
    // aligned by its own width: "ab" starts at 100 - 10 = 90, "c" at 100 - 5 = 95.
    style.horizontal = 1;
    style.vertical = 1;
    const auto right = LayoutLines({"ab", "c"}, Rect(0, 0, 100, 40), style, width);
    EXPECT_FLOAT_EQ(right[0].x, 90);
    EXPECT_FLOAT_EQ(right[2].x, 95);
    EXPECT_FLOAT_EQ(right[2].baseline, 0 + 1 + 2) << "last line's box sits on the bottom";
}

TEST(TextLayoutTest, WrappingBreaksAtSpacesAndInsideWordsThatCannotFit) {
    const CharWidth width = [](char32_t) { return 1.f; };
    // One unit per character turns the limit into a character count. "aa bb" is exactly 5 and
    // still fits, and the space at the break belongs to neither line.
    EXPECT_EQ(WrapLines("aa bb cc", 5, width), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_EQ(WrapLines("abcdefgh", 3, width), (std::vector<std::string>{"abc", "def", "gh"}));
    // A line break in the text splits even where there is room left.
    EXPECT_EQ(WrapLines("a\nb c", 10, width), (std::vector<std::string>{"a", "b c"}));
    // A width of zero turns wrapping off; it does not mean one character per line.
    EXPECT_EQ(WrapLines("no wrap", 0, width), (std::vector<std::string>{"no wrap"}));
}

TEST(GlyphRasterTest, AdvancesMatchTheMeasuringAndInvisibleCharactersHaveNoPicture) {
    const GlyphRaster& raster = GlyphRaster::Default();
    if (!raster.HasFonts()) GTEST_SKIP() << "the label fonts are not installed";
    // Single advances must add up to the measured width, otherwise layout and drawing would drift
    // apart along a line.
    float sum = 0;
    for (char32_t c : std::u32string(U"Kestrel"))
        sum += raster.Advance(c, 20);
    EXPECT_FLOAT_EQ(sum, TextMeasure::Default().Width("Kestrel", 20));
    GlyphBitmap bm;
    ASSERT_TRUE(raster.Render(U'K', 20, bm));
    EXPECT_GT(bm.width, 0);
    EXPECT_EQ(bm.coverage.size(), static_cast<std::size_t>(bm.width * bm.height));
    for (char32_t c : {U'\u200B', U'\u200F', U'\u202A', U'\u2060', U'\uFEFF'}) {
        // Rendering an invisible character succeeds with an empty picture, it is not an error. The
        // bitmap still holds the "K" from above, so its size has to be reset by the call.
        ASSERT_TRUE(raster.Render(c, 20, bm));
        EXPECT_EQ(bm.width * bm.height, 0) << static_cast<int>(c);
    }
    const FontMetrics m = raster.Metrics(20);
    EXPECT_GT(m.ascender, 10);
    // Depth below the baseline is negative, the same sign that the layout test uses in its
    // metrics.
    EXPECT_LT(m.descender, 0);
}

}  // namespace
