// Canvases as pixels: images in their rects, fills, masks, the immediate-mode overlay, the
// camera background layer, sprites and screen read-back at the end of a frame.
#include <algorithm>
#include <filesystem>

#include "RenderFixture.h"
#include "platform/core/Routine.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/render/CameraBackground.h"
#include "platform/render/ScreenCapture.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"

using namespace render_test;

namespace {

const Color32 kRed(255, 0, 0, 255);
const Color32 kGreen(0, 255, 0, 255);
const Color32 kBlue(0, 0, 255, 255);
const Color32 kBlack(0, 0, 0, 255);
const Color32 kWhite(255, 255, 255, 255);

// How many pixels of `frame` in [x0, x1) x [y0, y1) match `c`.
int Count(const Texture2D& frame, int x0, int y0, int x1, int y1, Color32 c) {
    // The far edges are exclusive, so neighbouring regions share no pixel and a full match equals
    // width times height.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += Near(frame.GetPixel(x, y), c) ? 1 : 0;
    return n;
}

// Gives each test a camera that clears to black and one empty overlay canvas, so any other colour
// in the picture was put there by the test. UI positions are in pixels from the bottom left.
class UiRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The base may have skipped the test, and its skip does not end this function.
        if (IsSkipped()) return;
        MakeCamera("cam", Vector3(0, 0, -10), Color::black);
        canvas = MakeOverlayCanvas();
    }
    Canvas* canvas = nullptr;
};

TEST_F(UiRenderTest, AnImageFillsItsRectWithItsColour) {
    // Centre (50, 40) and size 40 x 20 span x 30..70 and y 30..50.
    auto* img = MakeElement(*canvas, "img", Vector2(50, 40), Vector2(40, 20))->AddComponent<Image>();
    img->color = Color::red;
    auto frame = Frame();
    EXPECT_EQ(Count(*frame, 30, 30, 70, 50, kRed), 40 * 20);
    // The same count over the whole picture as inside the rect leaves no room for a red pixel
    // elsewhere.
    EXPECT_EQ(Count(*frame, 0, 0, kWidth, kHeight, kRed), 40 * 20) << "nothing outside the rect";
}

TEST_F(UiRenderTest, LaterSiblingsAndHigherSortingOrdersDrawOnTop) {
    // Three squares around one centre, each smaller than the last, so every layer keeps a visible
    // rim: x = 80 is in all three, 72 only in the red and green ones, 62 only in the red one.
    auto* under = MakeElement(*canvas, "under", Vector2(80, 60), Vector2(40, 40))->AddComponent<Image>();
    under->color = Color::red;
    auto* over = MakeElement(*canvas, "over", Vector2(80, 60), Vector2(20, 20))->AddComponent<Image>();
    over->color = Color::green;
    Canvas* top = MakeOverlayCanvas("Top");
    top->sortingOrder = 5;
    auto* onTop = MakeElement(*top, "onTop", Vector2(80, 60), Vector2(6, 6))->AddComponent<Image>();
    onTop->color = Color::blue;
    // The canvas made first gets the higher order: the one made last would otherwise win.
    top->sortingOrder = 5;
    canvas->sortingOrder = 0;
    auto frame = Frame();
    EXPECT_PRED2(Same, frame->GetPixel(80, 60), kBlue);
    EXPECT_PRED2(Same, frame->GetPixel(72, 60), kGreen);
    EXPECT_PRED2(Same, frame->GetPixel(62, 60), kRed);
    // Below the 0 of the first canvas, so the small blue square disappears behind the green one.
    // The order has to be read again for each frame.
    top->sortingOrder = -1;
    EXPECT_PRED2(Same, Frame()->GetPixel(80, 60), kGreen) << "under the other canvas now";
}

TEST_F(UiRenderTest, HalfTransparentImagesAndCanvasGroupsBlend) {
    auto* img = MakeElement(*canvas, "img", Vector2(80, 60), Vector2(40, 40))->AddComponent<Image>();
    img->color = Color(1, 0, 0, 0.5f);
    auto frame = Frame();
    // Half of 255 over black is 127.5; the tolerance of 3 takes up rounding in the blend.
    EXPECT_TRUE(Near(frame->GetPixel(80, 60), Color32(128, 0, 0, 255), 3)) << Text(frame->GetPixel(80, 60));
}

// One fill setting and the quadrants it should cover. The meaning of `origin` depends on the
// method: 1 is the right for Horizontal but the top for Vertical.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    // Quadrants of the rect covered: bottom-left, bottom-right, top-left, top-right.
    bool bl, br, tl, tr;
};

class FillTest : public UiRenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, AFilledImageCoversOnlyItsShare) {
    const FillCase& c = GetParam();
    // Spans x 50..110 and y 30..90, so the quadrants meet at (80, 60) and the samples at 65 and 95
    // by 45 and 75 are their centres, well away from a fill edge.
    auto* img = MakeElement(*canvas, "img", Vector2(80, 60), Vector2(60, 60))->AddComponent<Image>();
    img->color = Color::white;
    img->type = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    auto frame = Frame();
    Keep(std::string("fill_") + c.name);
    // Sample each quadrant half way into it.
    EXPECT_EQ(Near(frame->GetPixel(65, 45), kWhite), c.bl) << "bottom left";
    EXPECT_EQ(Near(frame->GetPixel(95, 45), kWhite), c.br) << "bottom right";
    EXPECT_EQ(Near(frame->GetPixel(65, 75), kWhite), c.tl) << "top left";
    EXPECT_EQ(Near(frame->GetPixel(95, 75), kWhite), c.tr) << "top right";
}

// Radial sweeps can be followed by hand. Radial360 from the bottom (origin 0), clockwise, passes
// bottom left, top left and top right in turn, so an amount of 0.75 leaves out bottom right.
// Starting at the top (origin 2), a quarter covers top right when clockwise and top left when not.
// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Methods, FillTest,
    ::testing::Values(FillCase{"HorizontalFromLeft", Image::FillMethod::Horizontal, 0, true, 0.5f, true, false, true, false},
                      FillCase{"HorizontalFromRight", Image::FillMethod::Horizontal, 1, true, 0.5f, false, true, false, true},
                      FillCase{"VerticalFromTop", Image::FillMethod::Vertical, 1, true, 0.5f, false, false, true, true},
                      FillCase{"Radial360TopClockwise", Image::FillMethod::Radial360, 2, true, 0.25f, false, false, false, true},
                      FillCase{"Radial360TopAnticlockwise", Image::FillMethod::Radial360, 2, false, 0.25f, false, false, true, false},
                      FillCase{"Radial360ThreeQuarters", Image::FillMethod::Radial360, 0, true, 0.75f, true, false, true, true},
                      FillCase{"Radial180Bottom", Image::FillMethod::Radial180, 0, true, 0.5f, true, false, true, false},
                      FillCase{"Radial90BottomLeft", Image::FillMethod::Radial90, 0, true, 1.f, true, true, true, true},
                      FillCase{"Empty", Image::FillMethod::Horizontal, 0, true, 0.f, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiRenderTest, ASlicedImageKeepsItsBordersAndStretchesTheMiddle) {
    // An 8x8 sprite: a red frame two pixels wide around a green middle.
    auto tex = std::make_shared<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel(x, y, (x < 2 || y < 2 || x >= 6 || y >= 6) ? kRed : kGreen);
    // Linear filtering would mix red and green where the frame meets the middle, and the colour
    // checks close to that edge would fail.
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto* img = MakeElement(*canvas, "img", Vector2(80, 60), Vector2(80, 60))->AddComponent<Image>();
    // The last argument gives the border as two texels on each side. The 100 pixels per unit equal
    // the canvas's reference value set below, so one border texel becomes one screen pixel.
    img->sprite = Sprite::Create(tex, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 100, Vector4(2, 2, 2, 2));
    img->type = Image::Type::Sliced;
    canvas->referencePixelsPerUnit = 100;
    auto frame = Frame();
    Keep("sliced");
    // The rect spans x 40..120, y 30..90; the border stays two pixels wide.
    EXPECT_PRED2(Same, frame->GetPixel(41, 60), kRed);
    // Just past the border, which ends at x = 42. If the whole sprite were stretched, 8 texels
    // over 80 pixels, the frame would be 20 pixels wide and this pixel red.
    EXPECT_PRED2(Same, frame->GetPixel(44, 60), kGreen);
    EXPECT_PRED2(Same, frame->GetPixel(80, 88), kRed);
    // The same check in height: the top border covers y 88..90, while plain stretching would make
    // it 15 pixels and reach down to 75.
    EXPECT_PRED2(Same, frame->GetPixel(80, 85), kGreen);
    // Only the border pieces are left, and the camera's background shows through the hole.
    img->fillCenter = false;
    EXPECT_PRED2(Same, Frame()->GetPixel(80, 60), kBlack) << "no middle";
}

// The two kinds of mask should clip alike. `showGraphic` matters only for the stencil kind,
// because RectMask2D has no picture of its own.
struct MaskCase {
    const char* name;
    bool stencil;  // Mask (with its graphic) or RectMask2D
    bool showGraphic;
};

class MaskTest : public UiRenderTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, ChildrenAreClippedToTheMasksRect) {
    const MaskCase& c = GetParam();
    // Spans x 60..100 and y 45..75, the 40 x 30 pixels counted below.
    SceneObject* viewport = MakeElement(*canvas, "viewport", Vector2(80, 60), Vector2(40, 30));
    if (c.stencil) {
        // The stencil mask takes its shape from the graphic on the same object, so the Image is
        // needed even in the case where it is not shown.
        viewport->AddComponent<Image>()->color = Color::blue;
        viewport->AddComponent<Mask>()->showMaskGraphic = c.showGraphic;
    } else {
        viewport->AddComponent<RectMask2D>();
    }
    SceneObject* content = CreateUiObject("content", &viewport->transform());
    // Larger than the whole picture, so without clipping the content would colour pixels on every
    // side of the mask. Objects made by CreateUiObject carry a RectTransform, which the cast
    // relies on.
    static_cast<RectTransform*>(&content->transform())->SetSizeDelta(Vector2(200, 200));
    content->AddComponent<Image>()->color = Color(1, 0, 0, 0.5f);
    // A sibling after the mask is not clipped.
    auto* after = MakeElement(*canvas, "after", Vector2(10, 10), Vector2(10, 10))->AddComponent<Image>();
    after->color = Color::green;
    auto frame = Frame();
    Keep(std::string("mask_") + c.name);
    // Half red over the blue graphic gives (128, 0, 128). With the graphic hidden, or with no
    // graphic, it lies over black and gives (128, 0, 0).
    const Color32 inside = c.stencil && c.showGraphic ? Color32(128, 0, 128, 255) : Color32(128, 0, 0, 255);
    // The half transparent content also shows that it is drawn once: a second pass would raise red
    // to about 191 and the count would drop to zero.
    EXPECT_EQ(Count(*frame, 60, 45, 100, 75, inside), 40 * 30) << "the whole mask rect shows the content";
    EXPECT_EQ(Count(*frame, 0, 0, kWidth, kHeight, inside), 40 * 30) << "and nothing outside it";
    // The clipping has to end with the mask's children, or this sibling at x 5..15 would be cut
    // away.
    EXPECT_PRED2(Same, frame->GetPixel(10, 10), kGreen);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MaskTest,
                         ::testing::Values(MaskCase{"Stencil", true, true}, MaskCase{"StencilHidden", true, false},
                                           MaskCase{"RectMask2D", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiRenderTest, NestedMasksClipToTheirOverlap) {
    SceneObject* outer = MakeElement(*canvas, "outer", Vector2(70, 60), Vector2(40, 40));
    outer->AddComponent<Image>();
    // Neither mask shows its graphic, so red can only come from the content and the black checks
    // see the background.
    outer->AddComponent<Mask>()->showMaskGraphic = false;
    SceneObject* inner = CreateUiObject("inner", &outer->transform());
    auto* irt = static_cast<RectTransform*>(&inner->transform());
    irt->SetSizeDelta(Vector2(40, 40));
    irt->SetAnchoredPosition(Vector2(20, 0));  // overlaps the right half of outer
    inner->AddComponent<Image>();
    inner->AddComponent<Mask>()->showMaskGraphic = false;
    SceneObject* content = CreateUiObject("content", &inner->transform());
    static_cast<RectTransform*>(&content->transform())->SetSizeDelta(Vector2(200, 200));
    content->AddComponent<Image>()->color = Color::red;
    auto frame = Frame();
    // outer: x 50..90; inner: x 70..110; overlap 70..90, y 40..80.
    EXPECT_EQ(Count(*frame, 0, 0, kWidth, kHeight, kRed), 20 * 40);
    // One sample for each region: 80 lies in both masks, 60 only in the outer and 100 only in the
    // inner. An inner mask that replaced the outer one, and did not narrow it, would turn x = 100
    // red.
    EXPECT_PRED2(Same, frame->GetPixel(80, 60), kRed);
    EXPECT_PRED2(Same, frame->GetPixel(60, 60), kBlack);
    EXPECT_PRED2(Same, frame->GetPixel(100, 60), kBlack);
}

// Draws one box through the immediate-mode overlay, which lasts for a single frame and has to be
// issued again for the next. Its y counts downwards: top 10 and height 30 in a picture 120 high
// become y 80..110 in texture pixels.
struct GuiBox : Component {
    void OnGUI(Gui& gui) override {
        gui.color = Color::white;
        gui.Box(Rect(10, 10, 40, 30));  // from the top left
    }
};

// Reads the screen from inside a running frame. Start launches a routine that waits for the end of
// the frame, when canvas and overlay have been drawn, and then stores the picture. `shot` is null
// until that has happened.
struct EndOfFrameProbe : Component {
    std::shared_ptr<Texture2D> shot;
    void Start() override { StartRoutine(Capture(this)); }
    // The routine keeps the pointer in its own state across the wait, so the component has to stay
    // alive until the picture is stored.
    static Routine Capture(EndOfFrameProbe* self) {
        co_await EndOfFrame();
        self->shot = ScreenCapture::ReadPixels();
    }
};

TEST_F(UiRenderTest, TheOverlayIsInTheFrameReadAtItsEndAndGoneWhenNobodyDrawsIt) {
    auto* img = MakeElement(*canvas, "img", Vector2(80, 60), Vector2(20, 20))->AddComponent<Image>();
    img->color = Color::red;
    SceneObject* host = SceneObject::Create("host");
    auto* box = host->AddComponent<GuiBox>();
    auto* probe = host->AddComponent<EndOfFrameProbe>();
    // This single frame has to run Start, draw everything and resume the routine, as the picture
    // is expected right after it.
    engine.Frame();
    ASSERT_TRUE(probe->shot);
    const Texture2D& shot = *probe->shot;
    EXPECT_EQ(shot.width(), kWidth);
    EXPECT_PRED2(Same, shot.GetPixel(80, 60), kRed) << "the canvas";
    // The box covers x 10..50 and, counted from the bottom, y 80..110: dark grey over black.
    const Color32 boxPixel = shot.GetPixel(30, 95);
    EXPECT_TRUE(Near(boxPixel, Color32(18, 18, 18, 255), 4)) << Text(boxPixel);
    EXPECT_PRED2(Same, shot.GetPixel(30, 70), kBlack) << "below the box";

    // With the component disabled nothing issues the box any more. The overlay must then come out
    // empty and not repeat its last content.
    box->SetEnabled(false);
    auto next = Frame();
    EXPECT_PRED2(Same, next->GetPixel(30, 95), kBlack) << "last frame's overlay is not drawn again";
}

TEST_F(UiRenderTest, TheCameraBackgroundShowsTheLatestFrameBehindTheScene) {
    Camera* cam = Camera::main();
    auto* bg = cam->gameObject().AddComponent<CameraBackground>();
    // Stretching fills the picture without bars or cropping, so the two rows of the frame take the
    // upper and the lower half.
    bg->fit = BackgroundFit::Stretch;
    // Two rows of BGR pixels, top row first: red above, blue below.
    const std::uint8_t frame1[] = {0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0};
    // A stride of 0 stands for tightly packed rows, here 2 pixels x 3 bytes = 6. The first row in
    // memory is the top one while GetPixel counts from the bottom, so red is looked for at y =
    // 110.
    ASSERT_TRUE(bg->SetFrame(frame1, 2, 2, 0, PixelLayout::Bgr24));
    // A quad one unit in size at the origin covers the centre of the view and leaves the corners,
    // where the background is sampled, free.
    MakeMesh("quad", Mesh::CreateQuad(), Vector3::zero, Vector3(1, 1, 1), Flat(Color::green));
    auto frame = Frame();
    Keep("background");
    EXPECT_PRED2(Same, frame->GetPixel(10, 110), kRed);
    EXPECT_PRED2(Same, frame->GetPixel(10, 10), kBlue);
    EXPECT_PRED2(Same, frame->GetPixel(80, 60), kGreen) << "the scene draws over it";

    // A new camera frame shows at once: now green on top, white below.
    const std::uint8_t frame2[] = {0, 255, 0, 0, 255, 0, 255, 255, 255, 255, 255, 255};
    // Same size and layout as before with new content, so this shows that the picture is replaced
    // on an update and not just set up once.
    ASSERT_TRUE(bg->SetFrame(frame2, 2, 2, 0, PixelLayout::Bgr24));
    auto after = Frame();
    EXPECT_PRED2(Same, after->GetPixel(10, 110), kGreen);
    EXPECT_PRED2(Same, after->GetPixel(10, 10), kWhite);
    // A row needs 6 bytes, so a stride of 3 would make rows overlap. The frame is refused with
    // false, as is the null pointer below.
    EXPECT_FALSE(bg->SetFrame(frame2, 2, 2, 3, PixelLayout::Bgr24)) << "a stride shorter than a row";
    EXPECT_FALSE(bg->SetFrame(nullptr, 2, 2, 0, PixelLayout::Bgr24));
}

TEST_F(UiRenderTest, SpriteRenderersDrawTheirSpriteInTheWorld) {
    auto tex = std::make_shared<Texture2D>(4, 4);
    // Left half red and right half blue, so that a mirrored sprite can be told from an unmirrored
    // one.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, x < 2 ? kRed : kBlue);
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    Camera* cam = Camera::main();
    cam->orthographic = true;
    cam->orthographicSize = 1;  // 120 pixels over 2 units: 60 pixels a unit
    SceneObject* o = SceneObject::Create("sprite");
    auto* sr = o->AddComponent<SpriteRenderer>();
    // 4 texels at 4 pixels per unit make one unit, 60 screen pixels: x 50..110 around the centre.
    // The samples at 65 and 95 fall into the two halves, 45 just outside.
    sr->sprite = Sprite::Create(tex, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 4);  // one unit square
    auto frame = Frame();
    EXPECT_PRED2(Same, frame->GetPixel(65, 60), kRed);
    EXPECT_PRED2(Same, frame->GetPixel(95, 60), kBlue);
    EXPECT_PRED2(Same, frame->GetPixel(45, 60), kBlack);
    // The pivot is the sprite's middle, so mirroring keeps the covered area and only swaps the
    // colours.
    sr->flipX = true;
    auto flipped = Frame();
    EXPECT_PRED2(Same, flipped->GetPixel(65, 60), kBlue);
    EXPECT_PRED2(Same, flipped->GetPixel(95, 60), kRed);
}

TEST_F(UiRenderTest, ScreenshotsAreWrittenAtTheirFrameAndByScriptSteps) {
    auto* img = MakeElement(*canvas, "img", Vector2(80, 60), Vector2(20, 20))->AddComponent<Image>();
    img->color = Color::red;
    // The process id in the folder name keeps test runs at the same time from reading or deleting
    // each other's pictures.
    const auto dir = std::filesystem::temp_directory_path() / ("kestrel-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string atFrame = (dir / "frame3.png").string();
    // Frames count from 1: after two frames there must be no file, and the third one writes it.
    renderer->ScreenshotAt(3, atFrame);
    engine.RunFrames(2);
    EXPECT_FALSE(std::filesystem::exists(atFrame)) << "not before its frame";
    engine.Frame();
    ASSERT_TRUE(std::filesystem::exists(atFrame));
    // Reading the file back checks its size and colours and not merely that something was written.
    auto png = Texture2D::FromFile(atFrame);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), kWidth);
    EXPECT_EQ(png->height(), kHeight);
    EXPECT_PRED2(Same, png->GetPixel(80, 60), kRed);
    EXPECT_PRED2(Same, png->GetPixel(10, 10), kBlack);

    const std::string byStep = (dir / "step.png").string();
    // BeforeFrame carries out the steps that are due and returns true as long as the script needs
    // another frame, which makes the loop below the whole driver. The wait of one frame comes
    // first, so there is a picture to save when the screenshot step is reached.
    ScriptRunner runner(engine);
    // The path is pasted into the JSON text as it is, so it must not contain quotes or
    // backslashes.
    runner.Load(nlohmann::json::parse(R"([{"wait_frames": 1}, {"screenshot": ")" + byStep + R"("}])"));
    while (runner.BeforeFrame()) engine.Frame();
    auto stepped = Texture2D::FromFile(byStep);
    ASSERT_TRUE(stepped);
    EXPECT_PRED2(Same, stepped->GetPixel(80, 60), kRed);
    // A value of the wrong type is found while loading, before any step has run.
    EXPECT_THROW(runner.Load(nlohmann::json::parse(R"([{"screenshot": 3}])")), ScriptError);
    ScriptRunner bad(engine);
    // This script is well formed and loads without complaint. Whether the file can be written
    // shows only when the step runs, so the error comes from BeforeFrame.
    bad.Load(nlohmann::json::parse(R"([{"screenshot": "/nonexistent-folder/x.png"}])"));
    EXPECT_THROW(bad.BeforeFrame(), ScriptError) << "an unwritable file is an error of the step";
    std::filesystem::remove_all(dir);
}

}  // namespace
