// "_BlurAmount": a surface whose material has it shows a blurred copy of what lies behind it,
// on meshes in the world and on interface images alike.
#include <algorithm>

#include "RenderFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

using namespace render_test;

namespace {

// Spread of brightness (max - min) along a row segment.
int Contrast(const Texture2D& frame, int x0, int x1, int y) {
    int lo = 255, hi = 0;
    for (int x = x0; x < x1; ++x) {
        const int v = frame.GetPixel(x, y).g;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

struct PanelCase {
    const char* name;
    bool ui;
};

class BlurTest : public RenderTest, public ::testing::WithParamInterface<PanelCase> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        MakeCamera("cam", Vector3(0, 0, -10), Color::black)->orthographic = true;
        Camera::main()->orthographicSize = kHeight / 2.f;  // one unit a pixel
        // Stripes four pixels wide, black and white, over the whole screen.
        auto stripes = std::make_shared<Texture2D>(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) stripes->SetPixel(x, y, (x / 4) % 2 ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 255));
        stripes->filterMode = FilterMode::Point;
        stripes->Apply();
        Canvas* back = MakeOverlayCanvas("Back");
        back->sortingOrder = 0;
        auto* raw = MakeElement(*back, "stripes", Vector2(80, 60), Vector2(kWidth, kHeight))->AddComponent<RawImage>();
        raw->texture = stripes;
        // Overlay canvases draw after the cameras; for the world panel the stripes must come
        // first, so put them in the camera's view as a textured quad instead.
        if (!GetParam().ui) {
            back->SetEnabled(false);
            auto m = Flat(Color::white);
            m->SetMainTexture(stripes);
            MakeMesh("stripes", Mesh::CreateQuad(), Vector3(0, 0, 5), Vector3(kWidth, kHeight, 1), m);
        }
        material = std::make_shared<Material>("Blur");
        material->SetFloat("_BlurAmount", 0);
        if (GetParam().ui) {
            Canvas* front = MakeOverlayCanvas("Front");
            front->sortingOrder = 1;
            auto* panel = MakeElement(*front, "panel", Vector2(40, 60), Vector2(60, 60))->AddComponent<Image>();
            panel->material = material;
        } else {
            MakeMesh("panel", Mesh::CreateQuad(), Vector3(-40, 0, 0), Vector3(60, 60, 1), material);
        }
    }
    std::shared_ptr<Material> material;
};

TEST_P(BlurTest, TheBlurAmountBlursWhatLiesBehindThePanelOnly) {
    auto sharp = Frame();
    Keep(std::string("blur0_") + GetParam().name);
    // The panel covers x 10..70; at amount 0 it shows the stripes as they are.
    EXPECT_GT(Contrast(*sharp, 20, 60, 60), 240);
    EXPECT_GT(Contrast(*sharp, 100, 140, 60), 240);

    material->SetFloat("_BlurAmount", 1);
    auto blurred = Frame();
    Keep(std::string("blur1_") + GetParam().name);
    EXPECT_LT(Contrast(*blurred, 20, 60, 60), 60) << "stripes smeared into grey behind the panel";
    const int g = blurred->GetPixel(40, 60).g;
    EXPECT_GT(g, 90);
    EXPECT_LT(g, 170);
    EXPECT_GT(Contrast(*blurred, 100, 140, 60), 240) << "untouched beside it";
    EXPECT_GT(Contrast(*blurred, 20, 60, 100), 240) << "and above it";

    material->SetColor(Color(1, 0, 0, 1));
    auto tinted = Frame();
    const Color32 t = tinted->GetPixel(40, 60);
    EXPECT_EQ(t.g, 0) << "the panel's colour tints the blurred picture";
    EXPECT_GT(t.r, 90);
}

INSTANTIATE_TEST_SUITE_P(Panels, BlurTest, ::testing::Values(PanelCase{"World", false}, PanelCase{"Interface", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
