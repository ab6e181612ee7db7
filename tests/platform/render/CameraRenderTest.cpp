// Cameras, projections, viewports, clear flags, render textures, blending and sorting, seen as
// pixels of small headless frames.
#include <cmath>

#include "RenderFixture.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/RawImage.h"

using namespace render_test;

namespace {

const Color32 kRed(255, 0, 0, 255);
const Color32 kGreen(0, 255, 0, 255);
const Color32 kBlue(0, 0, 255, 255);
const Color32 kBlack(0, 0, 0, 255);

struct ProjectionCase {
    const char* name;
    bool orthographic;
};

// The sample points are derived from the camera's own WorldToScreenPoint, so the test checks that
// this maths and the renderer agree, once for each projection.
class ProjectionTest : public RenderTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ProjectionTest, AQuadCoversExactlyTheScreenRectItsCornersProjectTo) {
    Camera* cam = MakeCamera("cam", Vector3(0, 0, -10), Color::blue, GetParam().orthographic);
    // Half the view's height in world units. In the orthographic case the 120 rows span 6 units,
    // 20 pixels a unit, so the quad covers x 90..130 and y 65..85.
    cam->orthographicSize = 3;
    cam->fieldOfView = 40;
    // Off centre and wider than tall, so that a mirrored or transposed projection shows.
    SceneObject* quad = MakeMesh("quad", Mesh::CreateQuad(), Vector3(1.5f, 0.75f, 0), Vector3(2, 1, 1), Flat(Color::red));
    auto frame = Frame();
    Keep(std::string("quad_") + GetParam().name);

    const Vector3 lo = cam->WorldToScreenPoint(quad->transform().TransformPoint(Vector3(-0.5f, -0.5f, 0)));
    const Vector3 hi = cam->WorldToScreenPoint(quad->transform().TransformPoint(Vector3(0.5f, 0.5f, 0)));
    // These assertions guard the samples below: on a quad only a few pixels across, the points
    // meant to be inside and outside could not be told apart.
    ASSERT_GT(hi.x - lo.x, 10) << "the quad should be a good size on the screen";
    ASSERT_GT(hi.y - lo.y, 5);
    ASSERT_GT(lo.x, kWidth / 2.f) << "right of centre";
    ASSERT_GT(lo.y, kHeight / 2.f) << "above centre";
    const int cx = static_cast<int>((lo.x + hi.x) / 2), cy = static_cast<int>((lo.y + hi.y) / 2);
    EXPECT_PRED2(Same, frame->GetPixel(cx, cy), kRed);
    // Two pixels inside each edge is the quad; two outside is the background.
    const int x0 = static_cast<int>(std::ceil(lo.x)), x1 = static_cast<int>(std::floor(hi.x)) - 1;
    // Ceil gives the first whole pixel inside the low edge, and floor minus one the last inside
    // the high edge. With edges at 65 and 85 that is 65 and 84, so rows 66 and 83 must be quad and
    // 63 and 86 background. The pixels next to the edge itself are left out, as rounding may put
    // them on either side.
    const int y0 = static_cast<int>(std::ceil(lo.y)), y1 = static_cast<int>(std::floor(hi.y)) - 1;
    // Only the first element names std::pair; the list's type is deduced from it and the braced
    // ones convert to it.
    for (auto [x, y] : {std::pair{x0 + 1, cy}, {x1 - 1, cy}, {cx, y0 + 1}, {cx, y1 - 1}})
        EXPECT_TRUE(Near(frame->GetPixel(x, y), kRed)) << "inside at " << x << "," << y << ": " << Text(frame->GetPixel(x, y));
    for (auto [x, y] : {std::pair{x0 - 2, cy}, {x1 + 2, cy}, {cx, y0 - 2}, {cx, y1 + 2}})
        EXPECT_TRUE(Near(frame->GetPixel(x, y), kBlue)) << "outside at " << x << "," << y << ": " << Text(frame->GetPixel(x, y));
}

INSTANTIATE_TEST_SUITE_P(BothProjections, ProjectionTest,
                         ::testing::Values(ProjectionCase{"perspective", false}, ProjectionCase{"orthographic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, BackFacesAreCulledUnlessTheMaterialTurnsCullingOff) {
    Camera* cam = MakeCamera("cam", Vector3(0, 0, 10), Color::blue);
    cam->transform().SetEulerAngles(Vector3(0, 180, 0));  // looking along -z, at the quad's back
    // No light is needed even with a lit shader: the face must not be drawn at all, so the blue
    // background is expected.
    auto culled = Flat(Color::red, "Standard");
    SceneObject* quad = MakeMesh("quad", Mesh::CreateQuad(), Vector3::zero, Vector3(4, 4, 1), culled);
    EXPECT_PRED2(Same, Frame()->GetPixel(kWidth / 2, kHeight / 2), kBlue);

    auto twoSided = Flat(Color::red, "Unlit/Color");
    // 0 draws both sides. The shader is unlit here, so the colour comes out as plain red without a
    // light.
    twoSided->SetFloat("_Cull", 0);
    quad->GetComponent<MeshRenderer>()->SetSharedMaterial(twoSided);
    EXPECT_PRED2(Same, Frame()->GetPixel(kWidth / 2, kHeight / 2), kRed);
}

struct DepthCase {
    const char* name;
    float fullDepth, halfDepth;
    CameraClearFlags halfClear;
    Color32 left, right;
};

class CameraOrderTest : public RenderTest, public ::testing::WithParamInterface<DepthCase> {};

// There are no meshes, so the pixels show nothing but the cameras' clear colours. Column 20 lies
// in the left half, which only the full camera covers; column 140 lies in the right half, x 80 and
// up, where both draw and the later one decides.
TEST_P(CameraOrderTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    const DepthCase& c = GetParam();
    Camera* full = MakeCamera("full", Vector3(0, 0, -10), Color::blue);
    full->depth = c.fullDepth;
    Camera* half = MakeCamera("half", Vector3(0, 0, -10), Color::green);
    half->depth = c.halfDepth;
    half->rect = Rect(0.5f, 0, 0.5f, 1);
    half->clearFlags = c.halfClear;
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->GetPixel(20, 60), c.left)) << Text(frame->GetPixel(20, 60));
    EXPECT_TRUE(Near(frame->GetPixel(140, 60), c.right)) << Text(frame->GetPixel(140, 60));
}

// HalfOnTop: the full camera (depth 0) clears to blue, then the half one (depth 1) clears its side
// to green. FullOnTop: the half one goes first and its green is wiped by the full clear.
// HalfKeepsColour: the half one draws last but clears depth alone, so the blue stays and its green
// background is never used.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraOrderTest,
    ::testing::Values(DepthCase{"HalfOnTop", 0, 1, CameraClearFlags::SolidColor, kBlue, kGreen},
                      DepthCase{"FullOnTop", 1, 0, CameraClearFlags::SolidColor, kBlue, kBlue},
                      DepthCase{"HalfKeepsColour", 0, 1, CameraClearFlags::Depth, kBlue, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

// The near quad is created first, so if drawing went by creation order with no depth test, the far
// one would paint over it. Pixel (5, 5) is outside the near quad and shows that the far one was
// drawn at all.
TEST_F(RenderTest, OpaqueSurfacesHideWhatIsBehindThemWhateverTheirOrder) {
    MakeCamera("cam", Vector3(0, 0, -10), Color::black);
    MakeMesh("near", Mesh::CreateQuad(), Vector3(0, 0, 0), Vector3(3, 3, 1), Flat(Color::green));
    MakeMesh("far", Mesh::CreateQuad(), Vector3(0, 0, 2), Vector3(30, 30, 1), Flat(Color::red));
    auto frame = Frame();
    EXPECT_PRED2(Same, frame->GetPixel(80, 60), kGreen);
    EXPECT_PRED2(Same, frame->GetPixel(5, 5), kRed);
}

// The two orders give clearly different colours. Drawn near first, green over blue is (0, 0.5,
// 0.5) and red over that (0.5, 0.25, 0.25), about (128, 64, 64), well outside the tolerance of 3
// around the expected (64, 128, 64).
TEST_F(RenderTest, TransparentSurfacesBlendFarToNear) {
    MakeCamera("cam", Vector3(0, 0, -10), Color::blue);
    // The near one comes first in the hierarchy: drawing in that order would get it wrong.
    MakeMesh("near", Mesh::CreateQuad(), Vector3(0, 0, 0), Vector3(3, 3, 1), Flat(Color(0, 1, 0, 0.5f), "Unlit/Transparent"));
    MakeMesh("far", Mesh::CreateQuad(), Vector3(0, 0, 2), Vector3(30, 30, 1), Flat(Color(1, 0, 0, 0.5f), "Unlit/Transparent"));
    auto frame = Frame();
    Keep("blend");
    // Far red over blue: (0.5, 0, 0.5); near green over that: (0.25, 0.5, 0.25).
    EXPECT_TRUE(Near(frame->GetPixel(80, 60), Color32(64, 128, 64, 255), 3)) << Text(frame->GetPixel(80, 60));
    EXPECT_TRUE(Near(frame->GetPixel(5, 5), Color32(128, 0, 128, 255), 3)) << Text(frame->GetPixel(5, 5));
}

TEST_F(RenderTest, ACameraDrawsIntoARenderTextureThatRawImagesAndMaterialsShow) {
    auto target = std::make_shared<RenderTexture>(64, 64);
    Camera* eye = MakeCamera("eye", Vector3(0, 0, -10), Color::green);
    eye->targetTexture = target;
    eye->orthographic = true;
    // The view is 4 units high on 64 pixels, 16 pixels a unit, so the 2-unit quad takes the middle
    // 32 pixels of the target.
    eye->orthographicSize = 2;
    // MakeCamera tags its cameras MainCamera; this leaves the tag to the screen camera alone.
    eye->gameObject().SetTag("Untagged");
    // All layers but 8. The panel on layer 8 shows this camera's target, so it must not be drawn
    // into that same target.
    eye->cullingMask = ~(1 << 8);
    MakeMesh("quad", Mesh::CreateQuad(), Vector3::zero, Vector3(2, 2, 1), Flat(Color::red));
    // The screen camera sees only layer 8: a quad whose material shows the render texture.
    Camera* screen = MakeCamera("screen", Vector3(0, 0, -10), Color::black);
    screen->cullingMask = 1 << 8;
    auto showing = Flat(Color::white, "Unlit/Texture");
    showing->SetMainTexture(target);
    SceneObject* panel = MakeMesh("panel", Mesh::CreateQuad(), Vector3(0, -3, 0), Vector3(2, 2, 1), showing);
    panel->layer = 8;

    Canvas* canvas = MakeOverlayCanvas();
    for (auto [name, x] : {std::pair{"left", 40.f}, {"right", 120.f}}) {
        // The images cover x 8..72 and 88..152, both y 28..92. That leaves a gap around x = 80 and
        // free rows above 92, where black is expected.
        auto* raw = MakeElement(*canvas, name, Vector2(x, 60), Vector2(64, 64))->AddComponent<RawImage>();
        raw->texture = target;
    }
    // One frame must be enough, so the eye has to fill its target before the panel and the images
    // sample it.
    auto frame = Frame();
    Keep("render_texture");
    for (int x : {40, 120}) {
        // The quad fills the middle half of the eye's view, its green background the rest.
        EXPECT_TRUE(Near(frame->GetPixel(x, 60), kRed)) << x << ": " << Text(frame->GetPixel(x, 60));
        // An image shows the target pixel for pixel, with red within 16 pixels of its centre and
        // green out to 32; an offset of 26 falls in the green.
        EXPECT_TRUE(Near(frame->GetPixel(x - 26, 60), kGreen)) << x << ": " << Text(frame->GetPixel(x - 26, 60));
        EXPECT_TRUE(Near(frame->GetPixel(x, 60 + 26), kGreen));
    }
    EXPECT_PRED2(Same, frame->GetPixel(80, 60), kBlack) << "between the images";
    const Vector3 p = screen->WorldToScreenPoint(Vector3(0, -3, 0));
    EXPECT_PRED2(Same, frame->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)), kRed) << "the material shows it too";
    // The panel spans x -1..1 and its red part -0.5..0.5, so 0.85 is in the green border.
    const Vector3 edge = screen->WorldToScreenPoint(Vector3(0.85f, -3, 0));
    EXPECT_PRED2(Same, frame->GetPixel(static_cast<int>(edge.x), static_cast<int>(edge.y)), kGreen);
    EXPECT_PRED2(Same, frame->GetPixel(40, 110), kBlack) << "above them";
}

TEST_F(RenderTest, ReadingBackAPartGivesThosePixelsBottomUp) {
    Camera* top = MakeCamera("top", Vector3(0, 0, -10), Color::red);
    top->rect = Rect(0, 0.5f, 1, 0.5f);
    Camera* bottom = MakeCamera("bottom", Vector3(0, 0, -10), Color::blue);
    bottom->rect = Rect(0, 0, 1, 0.5f);
    engine.Frame();
    // The area covers y 50..69 and the cameras meet at y = 60, so rows 0..9 are blue and 10..19
    // red. Rows copied top down would swap the two colours expected below.
    auto part = renderer->ReadPixels(Rect(10, 50, 20, 20));
    ASSERT_TRUE(part);
    ASSERT_EQ(part->width(), 20);
    ASSERT_EQ(part->height(), 20);
    EXPECT_PRED2(Same, part->GetPixel(5, 2), kBlue) << "row 2 is y = 52, below the middle";
    EXPECT_PRED2(Same, part->GetPixel(5, 17), kRed) << "row 17 is y = 67, above it";
    EXPECT_EQ(part->GetPixel(5, 5).a, 255);
    EXPECT_FALSE(renderer->ReadPixels(Rect(500, 500, 10, 10))) << "an area off the frame has no pixels";
}

}  // namespace
