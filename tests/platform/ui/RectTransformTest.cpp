/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rect, a local position
 * and world corners, and how each setter maps back onto those values. The first tests hang
 * children under a 400 x 200 parent without a canvas; the last three use the plain UiTest fixture
 * and let an overlay canvas take its size from the screen. Expected numbers are worked out by hand
 * and compared within small tolerances. Several tests change a parent, the screen or a setting and
 * read the geometry back without running a frame.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransformUtility.h"

using namespace platform;
using ui_test::UiTest;

namespace {

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// World corners and local positions are cut down to x and y before they come here, so z has to be
// checked on its own.
void ExpectVec(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// With the parent at the world origin and no canvas to scale it, world corners read directly as
// positions in the parent's space: x from -200 to 200, y from -100 to 100.
class RectTransformTest : public UiTest {
protected:
    // A 400 x 200 parent centred on its own origin.
    RectTransformTest() : parent(static_cast<RectTransform*>(&CreateUiObject("Parent")->transform())) {
        parent->SetSizeDelta({400, 200});
    }
    // Created in the initialiser list, which runs after the base fixture has built its engine.
    RectTransform* parent;
};

// One layout and its expected result. The size is the parent's size times the anchor span, plus
// sizeDelta; the rect starts at minus pivot times size; the local position is the pivot's point
// between the anchors plus anchoredPosition. For the left half, 400 × 0.5 by 200 × 1 gives 200 x
// 200, so the rect starts at (-50, -150). The anchor point is (-200 + 0.25 × 200, -100 + 0.75 ×
// 200) = (-150, 50), and adding (3, -4) gives (-147, 46).
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;              // in the element's own space
    Vector2 localPosition;  // in the parent's space (the parent's pivot is its centre)
};

TEST_F(RectTransformTest, RectAndPositionFollowAnchorsPivotAndSize) {
    const RectCase cases[] = {
        {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 40}, {0, 0, 30, 40}, {-195, -95}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {0, 0}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {-190, -80, 380, 160}, {0, 0}},
        {"top strip, pivot at its top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-10, 30}, {-195, -30, 390, 30}, {0, 90}},
        {"right edge, pivot top right", {1, 0.5f}, {1, 0.5f}, {1, 1}, {-5, 0}, {50, 20}, {-50, -20, 50, 20}, {195, 0}},
        {"left half, pivot off centre", {0, 0}, {0.5f, 1}, {0.25f, 0.75f}, {3, -4}, {0, 0}, {-50, -150, 200, 200}, {-147, 46}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = MakeRect("Child", *parent, c.anchoredPosition, c.sizeDelta, c.anchorMin, c.anchorMax, c.pivot);
        ExpectRect(rt->rect(), c.rect);
        ExpectVec(Vector2(rt->localPosition()), c.localPosition);
        // Reading the anchored position back shows that it survives the trip through the local
        // position.
        ExpectVec(rt->anchoredPosition(), c.anchoredPosition);
        Destroy(&rt->gameObject());
        // A frame runs after Destroy, before the next case makes its own Child under the same
        // parent.
        engine.Frame();
    }
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
    RectTransform* rt = MakeRect("Child", *parent, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // The two offsets replace both size and position: sizeDelta is offsetMax - offsetMin, and the
    // anchored position is offsetMin + pivot × sizeDelta. In x that is -30 - 10 = -40, then 10 -
    // 20 = -10.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectVec(rt->sizeDelta(), {-40, -60});
    ExpectVec(rt->anchoredPosition(), {-10, -10});
    ExpectRect(rt->rect(), {-180, -70, 360, 140});
    // The corners in the parent's space sit the offsets inside its edges.
    const auto corners = rt->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right; the other tests index them the same
    // way.
    ExpectVec(Vector2(corners[0]), {-200 + 10, -100 + 20});
    ExpectVec(Vector2(corners[2]), {200 - 30, 100 - 40});
    ExpectVec(rt->offsetMin(), {10, 20});
    ExpectVec(rt->offsetMax(), {-30, -40});
}

TEST_F(RectTransformTest, InsetFromEachParentEdge) {
    struct Case {
        RectTransform::Edge edge;
        Vector2 cornerMin, cornerMax;  // along the edge's axis, in the parent's space
    } cases[] = {
        {RectTransform::Edge::Left, {-200 + 15, 0}, {-200 + 15 + 40, 0}},
        {RectTransform::Edge::Right, {200 - 15 - 40, 0}, {200 - 15, 0}},
        {RectTransform::Edge::Bottom, {0, -100 + 15}, {0, -100 + 15 + 40}},
        {RectTransform::Edge::Top, {0, 100 - 15 - 40}, {0, 100 - 15}},
    };
    for (const auto& c : cases) {
        // The pivot is off centre on purpose: the inset is measured to the rect's edge, so the
        // result must not shift with the pivot.
        RectTransform* rt = MakeRect("Child", *parent, {0, 0}, {10, 10}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.8f});
        rt->SetInsetAndSizeFromParentEdge(c.edge, 15, 40);
        const auto corners = rt->GetWorldCorners();
        // Picks the x or y component. The call sets one axis, so the other one is left unchecked
        // and its expected value is a plain 0.
        const int axis = c.edge == RectTransform::Edge::Left || c.edge == RectTransform::Edge::Right ? 0 : 1;
        // The edge's number goes into the message, because this loop sets no trace.
        EXPECT_NEAR(corners[0][axis], c.cornerMin[axis], 1e-3f) << static_cast<int>(c.edge);
        EXPECT_NEAR(corners[2][axis], c.cornerMax[axis], 1e-3f) << static_cast<int>(c.edge);
        Destroy(&rt->gameObject());
        engine.Frame();
    }
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAccountsForStretch) {
    // The anchors span half of the 400 width and all of the 200 height, so 200 x 200 comes from
    // stretching. The setter stores only the difference: 150 - 200 = -50 and 50 - 200 = -150.
    RectTransform* rt = MakeRect("Child", *parent, {0, 0}, {0, 0}, {0.25f, 0}, {0.75f, 1});
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_NEAR(rt->rect().width, 150, 1e-3f);
    EXPECT_NEAR(rt->rect().height, 50, 1e-3f);
    ExpectVec(rt->sizeDelta(), {150 - 200, 50 - 200});
}

TEST_F(RectTransformTest, ChildrenFollowWhenTheParentIsResized) {
    RectTransform* right = MakeRect("Right", *parent, {-10, 0}, {20, 20}, {1, 0.5f}, {1, 0.5f}, {1, 0.5f});
    RectTransform* fill = MakeRect("Fill", *parent, {0, 0}, {-10, -10}, {0, 0}, {1, 1});
    // Fully stretched inside Fill, so it shows that a resize reaches more than one level. Fill
    // becomes 600 - 10 = 590 wide and ends at 295, and so does Inner.
    RectTransform* grandchild = MakeRect("Inner", *fill, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    parent->SetSizeDelta({600, 300});
    // Still 10 from the right edge, and the stretched ones grew with it.
    EXPECT_NEAR(right->GetWorldCorners()[2].x, 300 - 10, 1e-3f);
    EXPECT_NEAR(fill->rect().width, 590, 1e-3f);
    EXPECT_NEAR(grandchild->GetWorldCorners()[2].x, 295, 1e-3f);
    // The anchored position is the stored value, so the resize moves the child in the world but
    // leaves this number alone.
    ExpectVec(right->anchoredPosition(), {-10, 0});
}

TEST_F(RectTransformTest, PlainTransformMovesBecomeTheAnchoredPosition) {
    RectTransform* rt = MakeRect("Child", *parent, {0, 0}, {20, 20}, {0, 0}, {0, 0});
    // The anchored position is the local position minus the anchor point: (0 + 200, -56 + 100) =
    // (200, 44). The z value has no anchor and passes through unchanged.
    rt->SetLocalPosition(Vector3(0, -56, 3));
    // Relative to the bottom-left anchor at (-200, -100).
    ExpectVec(rt->anchoredPosition(), {200, 44});
    EXPECT_FLOAT_EQ(rt->localPosition().z, 3);
    // Re-parenting keeping the world pose keeps the corners where they are.
    RectTransform* other = MakeRect("Other", *parent, {50, 50}, {100, 100});
    const auto before = rt->GetWorldCorners();
    // The anchors now measure from Other, a 100 x 100 rect centred at (50, 50), so the position
    // values must be worked out again for the corners to stay put.
    rt->SetParent(other, true);
    const auto after = rt->GetWorldCorners();
    for (int i = 0; i < 4; ++i) ExpectVec(Vector2(after[i]), Vector2(before[i]));
}

TEST_F(RectTransformTest, SceneFileValuesCombineWhateverTheirOrder) {
    // "position" stands for the anchored position only when the file gives none; offsets come last.
    const char* kScene = R"({"objects": [
      {"name": "Root", "transform": {"type": "RectTransform", "sizeDelta": [400, 200]},
       "children": [
         {"name": "ByPosition", "transform": {"type": "RectTransform", "position": [-190, -90, 0],
            "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [10, 10]}},
         {"name": "Both", "transform": {"type": "RectTransform", "position": [999, 999, 5],
            "anchoredPosition": [4, 6], "sizeDelta": [10, 10]}},
         {"name": "Offsets", "transform": {"type": "RectTransform", "offsetMin": [10, 10],
            "offsetMax": [-10, -20], "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0]}}
       ]}
    ]})";
    // Root has the same 400 x 200 size as the fixture's parent, which plays no part in this test.
    engine.scenes().LoadFromJson("s", nlohmann::json::parse(kScene), LoadSceneMode::Single);
    // The cast holds because each object looked up here is declared with a RectTransform.
    auto rectOf = [](const char* path) { return static_cast<RectTransform*>(&SceneObject::Find(path)->transform()); };
    // The position is turned into an anchored one: (-190, -90) minus the anchor at (-200, -100)
    // gives (10, 10).
    ExpectVec(rectOf("/Root/ByPosition")->anchoredPosition(), {10, 10});
    RectTransform* both = rectOf("/Root/Both");
    ExpectVec(both->anchoredPosition(), {4, 6});
    // The given anchored position wins in x and y, but z still comes from "position".
    EXPECT_FLOAT_EQ(both->localPosition().z, 5);
    RectTransform* offsets = rectOf("/Root/Offsets");
    // The anchors and the pivot stand after the offsets in the text and count all the same: 400 -
    // 10 - 10 = 380 and 200 - 10 - 20 = 170, starting at the zero pivot.
    ExpectRect(offsets->rect(), {0, 0, 380, 170});
    ExpectVec(Vector2(offsets->GetWorldCorners()[0]), {-190, -90});

    // A clone made through the file form has the same geometry.
    SceneObject* clone = Instantiate(offsets->gameObject(), rectOf("/Root"));
    auto* cloned = static_cast<RectTransform*>(&clone->transform());
    ExpectRect(cloned->rect(), offsets->rect());
    ExpectVec(cloned->anchoredPosition(), offsets->anchoredPosition());
    ExpectVec(cloned->anchorMax(), {1, 1});
}

TEST_F(UiTest, OverlayCanvasCoversTheScreenInPixels) {
    Canvas* canvas = MakeCanvas();
    // Anchors and pivot all at the top right pin the box to that corner of the screen.
    RectTransform* corner = MakeRect("Corner", canvas->transform(), {0, 0}, {100, 50}, {1, 1}, {1, 1}, {1, 1});
    ExpectRect(canvas->rectTransform()->rect(), {-640, -360, 1280, 720});
    // The canvas's own rect is centred on its pivot, while world corners are pixels from the
    // bottom left of the screen: 1280 - 100 = 1180 and 720 - 50 = 670.
    const auto c = corner->GetWorldCorners();
    ExpectVec(Vector2(c[0]), {1180, 670});
    ExpectVec(Vector2(c[2]), {1280, 720});

    // A new screen size is picked up at once, and the children move with the canvas.
    Screen::SetResolution(800, 600);
    ExpectVec(Vector2(corner->GetWorldCorners()[2]), {800, 600});
    const auto r = RectTransformUtility::ScreenRectOf(*corner);
    ASSERT_TRUE(r.has_value());
    ExpectVec(r->center(), {750, 575});
}

TEST_F(UiTest, RemovingTheCanvasLeavesAnOrdinaryRect) {
    Canvas* canvas = MakeCanvas();
    // Taken before the canvas goes. Only the component is destroyed, so the object and its
    // transform live on.
    RectTransform* rt = canvas->rectTransform();
    Destroy(canvas);
    engine.Frame();
    Screen::SetResolution(800, 600);
    // No longer sized by the screen: it keeps what it had.
    ExpectRect(rt->rect(), {-640, -360, 1280, 720});
    EXPECT_EQ(rt->canvas(), nullptr);
}

TEST_F(UiTest, CanvasScalerScalesAgainstTheReferenceResolution) {
    // The reference is 800 x 600, so 1600 x 600 has a width ratio of 2 and a height ratio of 1.
    // Expand takes the smaller and Shrink the larger. A match of 0 takes the width and 1 the
    // height; 0.5 blends by powers, 2^0.5 × 1^0.5 = √2, where a linear blend would give 1.5.
    struct Case {
        int width, height;
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    } cases[] = {
        {1600, 1200, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
        {1600, 600, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
        {1600, 600, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.f)},
        {1600, 600, CanvasScaler::ScreenMatchMode::Expand, 0, 1},
        {1600, 600, CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
    };
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {800, 600};
    RectTransform* box = MakeRect("Box", canvas->transform(), {0, 0}, {100, 100}, {0, 0}, {0, 0}, {0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Before "::" only types and namespaces are looked up, so this finds the platform's Screen
        // and not the fixture's function of the same name.
        Screen::SetResolution(c.width, c.height);
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        // No frame runs after the settings change. The rect is asked for before scaleFactor, which
        // is read as a plain member, so keep this order.
        const Rect r = canvas->rectTransform()->rect();
        EXPECT_NEAR(canvas->scaleFactor, c.scale, 1e-4f);
        EXPECT_NEAR(r.width, c.width / c.scale, 1e-2f);
        EXPECT_NEAR(r.height, c.height / c.scale, 1e-2f);
        // Canvas units are scaled into pixels: a 100-unit box spans 100 × scale pixels.
        const auto corners = box->GetWorldCorners();
        EXPECT_NEAR(corners[2].x - corners[0].x, 100 * c.scale, 1e-2f);
    }
}

}  // namespace
