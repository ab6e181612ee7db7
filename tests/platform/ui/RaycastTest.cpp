/*
 * Checks which images a screen point hits and in what order, topmost first. Each test builds
 * canvases, rects and images through the UiTest fixture, then compares the names of the objects
 * hit with an exact list, so a missing, extra or misplaced hit fails. Tests often change one
 * property and ask again; no frame is run in between, so changes have to show at once. Most points
 * are given from the canvas centre, and the world canvas test uses raw screen points.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UiRaycaster.h"

using namespace platform;
using ui_test::UiTest;

namespace {

class RaycastTest : public UiTest {
protected:
    // Keeps the order in which RaycastAll returns the hits, since the expected lists depend on it.
    std::vector<std::string> HitsAt(Vector2 screen) {
        std::vector<std::string> names;
        for (const auto& r : UiRaycaster::RaycastAll(screen)) names.push_back(r.gameObject->name());
        return names;
    }
    // Works only for canvases that fill the 1280 x 720 screen, because the conversion just adds
    // (640, 360).
    std::vector<std::string> HitsAtCanvas(Vector2 canvasPoint) { return HitsAt(Screen(canvasPoint)); }
};

using Names = std::vector<std::string>;

TEST_F(RaycastTest, LaterSiblingsAndChildrenAreOnTop) {
    Canvas* canvas = MakeCanvas();
    // A spans x from -100 to 100 and B from -50 to 150, so x = 60 lies in both and x = -60 in A
    // alone.
    RectTransform* a = MakeImage("A", canvas->transform(), {0, 0}, {200, 200});
    MakeImage("B", canvas->transform(), {50, 0}, {200, 200});
    // Made after B, yet expected below it: the place in the hierarchy decides, not the order of
    // creation.
    MakeImage("AChild", *a, {0, 0}, {50, 50});
    EXPECT_EQ(HitsAtCanvas({60, 0}), (Names{"B", "A"}));
    EXPECT_EQ(HitsAtCanvas({-60, 0}), (Names{"A"}));
    // The child draws after its parent but before the parent's later sibling.
    EXPECT_EQ(HitsAtCanvas({10, 0}), (Names{"B", "AChild", "A"}));
    EXPECT_EQ(HitsAtCanvas({400, 0}), Names{});
    // Moving A to the end lifts its whole subtree over B, so AChild comes along.
    a->SetAsLastSibling();
    EXPECT_EQ(HitsAtCanvas({10, 0}), (Names{"AChild", "A", "B"}));
}

TEST_F(RaycastTest, CanvasesSortByOrderThenHierarchy) {
    // Made first but given the highest order, so the result can't come from hierarchy order alone.
    // Low and LowLater tie at 0, and the later one wins.
    Canvas* high = MakeCanvas("High", 1);
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* lowLater = MakeCanvas("LowLater", 0);
    MakeImage("OnHigh", high->transform(), {0, 0}, {100, 100});
    MakeImage("OnLow", low->transform(), {0, 0}, {100, 100});
    MakeImage("OnLowLater", lowLater->transform(), {0, 0}, {100, 100});
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"OnHigh", "OnLowLater", "OnLow"}));
    // A nested canvas that sorts on its own jumps ahead; one that does not stays with its parent.
    RectTransform* nested = MakeRect("Nested", low->transform(), {0, 0}, {100, 100});
    // Without overrideSorting the nested canvas stays within Low: its image is over OnLow but
    // still under OnLowLater.
    auto* nestedCanvas = nested->gameObject().AddComponent<Canvas>();
    MakeImage("InNested", *nested, {0, 0}, {100, 100});
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"OnHigh", "OnLowLater", "InNested", "OnLow"}));
    nestedCanvas->overrideSorting = true;
    // 5 beats the 1 of High, so the nested image leaves its parent canvas behind and comes first.
    nestedCanvas->sortingOrder = 5;
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"InNested", "OnHigh", "OnLowLater", "OnLow"}));
    // A disabled canvas shows, and takes, nothing.
    high->SetEnabled(false);
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"InNested", "OnLowLater", "OnLow"}));
}

TEST_F(RaycastTest, OnlyActiveEnabledTargetsOutsideNonBlockingGroupsCount) {
    Canvas* canvas = MakeCanvas();
    RectTransform* back = MakeImage("Back", canvas->transform(), {0, 0}, {300, 300});
    // Panel has no image, so it can't appear in a list itself; it is there to pass its state down
    // to Front.
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {0, 0}, {300, 300});
    RectTransform* front = MakeImage("Front", *panel, {0, 0}, {100, 100});
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Front", "Back"}));

    front->gameObject().GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Back"}));
    // Each switch is put back before the next is tried, so that every check has a single cause.
    front->gameObject().GetComponent<Image>()->raycastTarget = true;

    front->gameObject().GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Back"}));
    front->gameObject().GetComponent<Image>()->SetEnabled(true);

    panel->gameObject().SetActive(false);
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Back"}));
    panel->gameObject().SetActive(true);

    // A see-through group is still hit; one that does not block lets pointers through.
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0;
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Front", "Back"}));
    group->blocksRaycasts = false;
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Back"}));
    // ... unless a group below ignores its parents.
    auto* inner = front->gameObject().AddComponent<CanvasGroup>();
    // The outer group still has blocksRaycasts off. Front is hit again because the lookup stops at
    // its own group.
    inner->ignoreParentGroups = true;
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Front", "Back"}));
    // A fully transparent colour doesn't take an image out of the raycast, just as a group alpha
    // of 0 doesn't.
    back->gameObject().GetComponent<Image>()->color = Color::clear;
    EXPECT_EQ(HitsAtCanvas({0, 0}), (Names{"Front", "Back"}));
}

TEST_F(RaycastTest, MasksClipTheirChildren) {
    Canvas* canvas = MakeCanvas();
    RectTransform* viewport = MakeImage("Viewport", canvas->transform(), {0, 0}, {100, 100});
    RectTransform* big = MakeImage("Big", *viewport, {0, 0}, {400, 400});
    MakeImage("Deep", *big, {0, 0}, {400, 400});
    // x = 150 is outside Viewport, which ends at 50, but inside its 400-wide descendants: without
    // a mask a parent's rect doesn't limit its children.
    EXPECT_EQ(HitsAtCanvas({150, 0}), (Names{"Deep", "Big"}));
    auto* mask = viewport->gameObject().AddComponent<Mask>();
    EXPECT_EQ(HitsAtCanvas({150, 0}), Names{});
    EXPECT_EQ(HitsAtCanvas({40, 0}), (Names{"Deep", "Big", "Viewport"}));
    // The first mask is switched off so that the next results come from the RectMask2D alone.
    mask->SetEnabled(false);
    auto* rectMask = viewport->gameObject().AddComponent<RectMask2D>();
    // The right edge moves from 50 to 30, which puts x = 40 outside and x = 20 inside.
    rectMask->padding = Vector4(0, 0, 20, 0);  // the right 20 units are cut off, its own graphic's too
    EXPECT_EQ(HitsAtCanvas({40, 0}), Names{});
    EXPECT_EQ(HitsAtCanvas({20, 0}), (Names{"Deep", "Big", "Viewport"}));
}

TEST_F(RaycastTest, RotatedAndScaledRectsAreHitByTheirShape) {
    Canvas* canvas = MakeCanvas();
    RectTransform* diamond = MakeImage("Diamond", canvas->transform(), {0, 0}, {100, 100});
    // Turned by 45 degrees, the square reaches 50 × √2, about 70.7, along each axis and covers the
    // points where |x| + |y| is at most that. (40, 40) sums to 80 and misses; (65, 0) hits, though
    // it is outside the unrotated square.
    diamond->SetLocalEulerAngles(Vector3(0, 0, 45));
    EXPECT_EQ(HitsAtCanvas({40, 40}), Names{});  // inside the unrotated square, outside the diamond
    EXPECT_EQ(HitsAtCanvas({65, 0}), (Names{"Diamond"}));
    // The rotation is cleared first so that the scale works along the screen axes: the rect then
    // reaches 100 sideways and still 50 upwards.
    diamond->SetLocalEulerAngles(Vector3::zero);
    diamond->SetLocalScale(Vector3(2, 1, 1));
    EXPECT_EQ(HitsAtCanvas({90, 0}), (Names{"Diamond"}));
    EXPECT_EQ(HitsAtCanvas({0, 60}), Names{});
}

TEST_F(RaycastTest, ImagesCanIgnoreTransparentPixels) {
    Canvas* canvas = MakeCanvas();
    // The left pixel is transparent and the right one opaque. Stretched over 200 units, their
    // centres fall at x = -50 and x = 50, the two points tested.
    auto texture = std::make_shared<Texture2D>(2, 1);
    texture->SetPixel(0, 0, Color32(255, 255, 255, 0));
    texture->SetPixel(1, 0, Color32(255, 255, 255, 255));
    RectTransform* rt = MakeImage("Half", canvas->transform(), {0, 0}, {200, 100});
    auto* image = rt->gameObject().GetComponent<Image>();
    image->sprite = Sprite::Create(texture);
    EXPECT_EQ(HitsAtCanvas({-50, 0}), (Names{"Half"}));
    // Until this is set, the transparent half is hit too. With 0.5, alpha 0 falls below the
    // threshold and alpha 1 passes.
    image->alphaHitTestMinimumThreshold = 0.5f;
    EXPECT_EQ(HitsAtCanvas({-50, 0}), Names{});
    EXPECT_EQ(HitsAtCanvas({50, 0}), (Names{"Half"}));
}

TEST_F(RaycastTest, WorldCanvasesAreHitThroughTheirCamera) {
    auto* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    Canvas* world = MakeCanvas("World");
    world->renderMode = RenderMode::WorldSpace;
    world->worldCamera = cam;
    RectTransform* wrt = world->rectTransform();
    // A world canvas isn't sized by the screen, so it gets its own size, here in world units.
    wrt->SetSizeDelta({4, 4});
    wrt->SetLocalPosition(Vector3(0, 0, 10));
    MakeImage("Panel", *wrt, {0, 0}, {4, 4});
    // The screen centre looks straight at the panel; a corner of the screen misses it.
    EXPECT_EQ(HitsAt({640, 360}), (Names{"Panel"}));
    EXPECT_EQ(HitsAt({10, 10}), Names{});
    // The full results are needed here, because the name helper drops the camera and the distance.
    const auto hits = UiRaycaster::RaycastAll({640, 360});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].camera.get(), cam);
    // The distance counts from the near plane, not from the camera's position, hence the
    // subtraction.
    EXPECT_NEAR(hits[0].distance, 10 - cam->nearClipPlane, 1e-3f);
    // An overlay canvas is in front of any world canvas.
    Canvas* overlay = MakeCanvas("Overlay");
    MakeImage("Hud", overlay->transform(), {0, 0}, {50, 50});
    EXPECT_EQ(HitsAt({640, 360}), (Names{"Hud", "Panel"}));
    // The screen area of the world panel is centred on the screen.
    const auto area = RectTransformUtility::ScreenRectOf(*static_cast<RectTransform*>(&SceneObject::Find("/World/Panel")->transform()));
    // Stops the test when there is no area, since the lines below read the optional's value.
    ASSERT_TRUE(area.has_value());
    EXPECT_NEAR(area->center().x, 640, 0.5f);
    EXPECT_NEAR(area->center().y, 360, 0.5f);
}

}  // namespace
