/*
 * Checks where layout groups put their children and what sizes fitters and labels work out.
 * MakeGroup builds a group with children of given sizes, a test sets its options and starts a
 * layout, and BoxInGroup turns the resulting world corners into boxes measured from the group's
 * top-left corner. Layout is started either directly through LayoutRebuilder or by running a
 * frame. Table-driven tests destroy their group and run a frame before building the next.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/core/Reflection.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace platform;
using ui_test::UiTest;

namespace {

// A child's box relative to the group's top-left corner, y growing downwards (as layout measures).
struct Box {
    float left, top, width, height;
};

// World y grows upwards and the box's top downwards, hence group minus child for top. Corner 0 is
// the bottom left and corner 2 the top right, so width is taken from corners 1 and 2, height from
// 0 and 1.
Box BoxInGroup(const RectTransform& group, const RectTransform& child) {
    const auto g = group.GetWorldCorners();  // [1] is the top-left corner
    const auto c = child.GetWorldCorners();
    return Box{c[1].x - g[1].x, g[1].y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
}

void ExpectBox(const Box& got, const Box& want) {
    EXPECT_NEAR(got.left, want.left, 1e-3f);
    EXPECT_NEAR(got.top, want.top, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

class LayoutTest : public UiTest {
protected:
    LayoutTest() : canvas(MakeCanvas()) {}

    // A 300 x 100 group at the canvas centre with children of the given sizes.
    template <class G>
    G* MakeGroup(const std::vector<Vector2>& childSizes, Vector2 groupSize = {300, 100}) {
        RectTransform* rt = MakeRect("Group", canvas->transform(), {0, 0}, groupSize);
        group = rt;
        // Table-driven tests call this once per case; pointers to the children of the previous,
        // destroyed group must not stay in the list.
        children.clear();
        for (std::size_t i = 0; i < childSizes.size(); ++i)
            children.push_back(MakeRect("Item" + std::to_string(i), *rt, {0, 0}, childSizes[i]));
        // The group component is added after the children, so they are all in place when it is
        // created.
        return rt->gameObject().AddComponent<G>();
    }

    Canvas* canvas;
    RectTransform* group = nullptr;
    std::vector<RectTransform*> children;
};

// One set of group options with the boxes expected from it, one for each child in order.
struct RowCase {
    const char* name;
    // The order is left, right, top, bottom: with {10, 5, 7, 3} the first child starts at left 10,
    // top 7.
    RectOffset padding;
    float spacing;
    TextAnchor alignment;
    bool controlWidth, controlHeight, expandWidth, expandHeight;
    std::vector<Box> boxes;  // for children of 40 x 20 and 60 x 30
};

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenInARow) {
    // Middle centre: the row is 40 + 10 + 60 = 110 wide, so it starts at (300 - 110) / 2 = 95.
    // Expand without control: the spare 200 widens the cells to 140 and 160, and the children are
    // centred in them at 50 and 140 + 50 = 190. Control and expand: 300 - 20 padding - 20 spacing
    // = 260, or 130 for each child.
    const RowCase cases[] = {
        {"upper left, sizes kept", {0, 0, 0, 0}, 0, TextAnchor::UpperLeft, false, false, false, false,
         {{0, 0, 40, 20}, {40, 0, 60, 30}}},
        {"padding and spacing", {10, 5, 7, 3}, 4, TextAnchor::UpperLeft, false, false, false, false,
         {{10, 7, 40, 20}, {54, 7, 60, 30}}},
        {"middle centre", {0, 0, 0, 0}, 10, TextAnchor::MiddleCenter, false, false, false, false,
         {{95, 40, 40, 20}, {145, 35, 60, 30}}},
        {"lower right", {0, 0, 0, 0}, 0, TextAnchor::LowerRight, false, false, false, false,
         {{200, 80, 40, 20}, {240, 70, 60, 30}}},
        // Expanding without control shares the spare width as cells; children keep their size,
        // aligned within their cell.
        {"expand, no control, centred", {0, 0, 0, 0}, 0, TextAnchor::MiddleCenter, false, false, true, true,
         {{50, 40, 40, 20}, {190, 35, 60, 30}}},
        // Controlled sizes: preferred sizes are 0 (no layout components), so the spare room is shared out.
        {"control and expand", {10, 10, 0, 0}, 20, TextAnchor::UpperLeft, true, true, true, true,
         {{10, 0, 130, 100}, {160, 0, 130, 100}}},
        {"control without expand", {0, 0, 0, 0}, 0, TextAnchor::UpperLeft, true, true, false, false,
         {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = MakeGroup<HorizontalLayoutGroup>({{40, 20}, {60, 30}});
        // All options are set for each case, so no expected box depends on a default.
        g->padding = c.padding;
        g->spacing = c.spacing;
        g->childAlignment = c.alignment;
        g->childControlWidth = c.controlWidth;
        g->childControlHeight = c.controlHeight;
        g->childForceExpandWidth = c.expandWidth;
        g->childForceExpandHeight = c.expandHeight;
        // Lays out at once, without a frame.
        LayoutRebuilder::ForceRebuildLayoutImmediate(*group);
        for (std::size_t i = 0; i < children.size(); ++i) ExpectBox(BoxInGroup(*group, *children[i]), c.boxes[i]);
        // Takes effect at the end of the frame run below, so cases do not pile up groups on the
        // canvas.
        Destroy(&group->gameObject());
        engine.Frame();
    }
}

TEST_F(LayoutTest, VerticalGroupStacksAndSkipsIgnoredAndInactiveChildren) {
    auto* g = MakeGroup<VerticalLayoutGroup>({{40, 20}, {60, 30}, {10, 10}, {50, 25}});
    g->spacing = 5;
    // Keeps the children packed from the top rather than spread over the group's height.
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    children[1]->gameObject().AddComponent<LayoutElement>()->ignoreLayoutValue = true;
    children[2]->gameObject().SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(*group);
    ExpectBox(BoxInGroup(*group, *children[0]), {0, 0, 40, 20});
    // Directly after the first child: 20 high plus 5 spacing gives 25. The two skipped children
    // take neither room nor spacing.
    ExpectBox(BoxInGroup(*group, *children[3]), {0, 25, 50, 25});
    // The ignored one is where it was put: centred.
    ExpectBox(BoxInGroup(*group, *children[1]), {120, 35, 60, 30});
}

TEST_F(LayoutTest, ControlledSizesComeFromLayoutElementsAndFlexibleShares) {
    auto* g = MakeGroup<HorizontalLayoutGroup>({{0, 0}, {0, 0}, {0, 0}});
    g->childControlWidth = g->childControlHeight = true;
    // With expansion on, a would take part in the spare width too, although it asks for no
    // flexible share.
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    auto* a = children[0]->gameObject().AddComponent<LayoutElement>();
    a->preferredWidthValue = 50;
    a->preferredHeightValue = 40;
    auto* b = children[1]->gameObject().AddComponent<LayoutElement>();
    // b has no preferred width, so its minimum of 30 counts as the preferred one as well.
    b->minWidthValue = 30;
    b->flexibleWidthValue = 1;
    auto* c = children[2]->gameObject().AddComponent<LayoutElement>();
    c->preferredWidthValue = 20;
    c->flexibleWidthValue = 3;
    LayoutRebuilder::ForceRebuildLayoutImmediate(*group);
    // 300 wide: preferred 50 + 30 + 20 = 100, the other 200 split 1 : 3 between b and c.
    ExpectBox(BoxInGroup(*group, *children[0]), {0, 0, 50, 40});
    // 30 + 200 * 1 / 4 = 80 wide. The height is 0, because b and c ask for none and expansion is
    // off.
    ExpectBox(BoxInGroup(*group, *children[1]), {50, 0, 80, 0});
    // 20 + 200 * 3 / 4 = 170 wide, starting at 50 + 80 = 130.
    ExpectBox(BoxInGroup(*group, *children[2]), {130, 0, 170, 0});
    EXPECT_FLOAT_EQ(g->preferredWidth(), 100);
    // The sum of the children's shares: 0 + 1 + 3.
    EXPECT_FLOAT_EQ(g->flexibleWidth(), 4);
}

// One set of grid options with the expected cell positions; sizes are left out because each child
// gets the 50 x 30 cell.
struct GridCase {
    const char* name;
    int count;
    GridLayoutGroup::Constraint constraint;
    // How many columns or rows the constraint fixes; the flexible case passes 0 and takes its
    // columns from the group's width.
    int constraintCount;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    TextAnchor alignment;
    std::vector<std::pair<float, float>> cells;  // left, top of each child
};

// Five columns need 5 * 50 + 4 * 10 = 290 of 300, and three rows 3 * 30 + 2 * 5 = 100 of 100. From
// the lower right, three children in two columns form two rows: the first goes to (60, 35), then
// filling runs left and up, while the block itself stays at the upper left. The centred block is
// 170 x 30, so it starts at (300 - 170) / 2 = 65 and (100 - 30) / 2 = 35.
TEST_F(LayoutTest, GridFillsCellsFromTheStartCorner) {
    // 300 x 100 group, 50 x 30 cells with spacing (10, 5): 5 columns and 3 rows fit.
    const GridCase cases[] = {
        {"flexible, rows first", 6, GridLayoutGroup::Constraint::Flexible, 0, GridLayoutGroup::Corner::UpperLeft,
         GridLayoutGroup::Axis::Horizontal, TextAnchor::UpperLeft,
         {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}, {0, 35}}},
        {"two columns", 5, GridLayoutGroup::Constraint::FixedColumnCount, 2, GridLayoutGroup::Corner::UpperLeft,
         GridLayoutGroup::Axis::Horizontal, TextAnchor::UpperLeft, {{0, 0}, {60, 0}, {0, 35}, {60, 35}, {0, 70}}},
        {"columns first", 4, GridLayoutGroup::Constraint::FixedRowCount, 2, GridLayoutGroup::Corner::UpperLeft,
         GridLayoutGroup::Axis::Vertical, TextAnchor::UpperLeft, {{0, 0}, {0, 35}, {60, 0}, {60, 35}}},
        {"from the lower right", 3, GridLayoutGroup::Constraint::FixedColumnCount, 2,
         GridLayoutGroup::Corner::LowerRight, GridLayoutGroup::Axis::Horizontal, TextAnchor::UpperLeft,
         {{60, 35}, {0, 35}, {60, 0}}},
        {"centred block", 3, GridLayoutGroup::Constraint::FixedColumnCount, 3, GridLayoutGroup::Corner::UpperLeft,
         GridLayoutGroup::Axis::Horizontal, TextAnchor::MiddleCenter, {{65, 35}, {125, 35}, {185, 35}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The children start at 10 x 10, so the check for 50 x 30 shows that the grid sets their
        // size.
        auto* g = MakeGroup<GridLayoutGroup>(std::vector<Vector2>(c.count, Vector2(10, 10)));
        g->cellSize = {50, 30};
        g->spacing = {10, 5};
        g->constraint = c.constraint;
        g->constraintCount = c.constraintCount;
        g->startCorner = c.corner;
        g->startAxis = c.axis;
        g->childAlignment = c.alignment;
        LayoutRebuilder::ForceRebuildLayoutImmediate(*group);
        for (int i = 0; i < c.count; ++i)
            ExpectBox(BoxInGroup(*group, *children[i]), {c.cells[i].first, c.cells[i].second, 50, 30});
        Destroy(&group->gameObject());
        engine.Frame();
    }
}

TEST_F(LayoutTest, ContentSizeFitterTakesThePreferredSizeOfItsGroup) {
    auto* g = MakeGroup<HorizontalLayoutGroup>({{40, 20}, {60, 30}});
    g->padding = {5, 5, 2, 2};
    g->spacing = 10;
    auto* fitter = group->gameObject().AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The fitter does its work in the frame's own layout pass; no rebuild is asked for.
    engine.Frame();
    // Padding, children and spacing along the row add up to 120, in place of the 300 the group was
    // made with.
    EXPECT_NEAR(group->rect().width, 5 + 40 + 10 + 60 + 5, 1e-3f);
    // Across the row the tallest child counts, not the sum: 2 + 30 + 2 = 34.
    EXPECT_NEAR(group->rect().height, 2 + 30 + 2, 1e-3f);
}

// Without a measurer a character is half the font size wide, which gives the round numbers used
// here.
TEST_F(LayoutTest, LabelsReportTheirMeasuredSize) {
    RectTransform* rt = MakeRect("Label", canvas->transform(), {0, 0}, {100, 50});
    auto* text = rt->gameObject().AddComponent<Text>();
    text->fontSize = 20;
    text->text = "abcd efgh ijkl";  // 14 characters of 10 pixels each (no measurer set)
    EXPECT_FLOAT_EQ(text->preferredWidth(), 140);
    // Wrapped at 100: "abcd efgh" (90) and "ijkl".
    EXPECT_EQ(text->Lines(100, 20), (std::vector<std::string>{"abcd efgh", "ijkl"}));
    // Height follows the wrapping at the label's own width of 100, so two lines are counted.
    EXPECT_NEAR(text->preferredHeight(), 2 * 20 * Text::kLineHeight, 1e-3f);
    text->text = "<b>ab</b> <color=#ff0000>cd</color> a<c";
    // Known tags are stripped, but the "<" of "a<c" opens no tag and stays in the text.
    EXPECT_EQ(text->PlainText(), "ab cd a<c");
    // Best fit: the largest size at which the lines fit 100 x 50.
    text->text = "abcdefgh";
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 10;
    text->resizeTextMaxSize = 40;
    // The height would allow more than 25; here the width sets the limit, well inside the range of
    // 10 to 40.
    EXPECT_EQ(text->EffectiveFontSize(), 25);  // 8 characters × 12.5 = 100
    text->text = "abcdefgh abcdefgh abcdefgh";
    // One word a line: three lines of 14 take 48.3 of the 50; at 15 they would not fit.
    EXPECT_EQ(text->EffectiveFontSize(), 14);
}

// Grows the grid cells in LateUpdate, as a cell sizer does.
class CellGrower : public Component {
public:
    // Must be set before the first frame, as LateUpdate uses it without a check.
    GridLayoutGroup* grid = nullptr;
    void LateUpdate() override { grid->cellSize = {70, 40}; }
};

TEST_F(LayoutTest, LayoutRunsEachFrameAfterLateUpdate) {
    auto* g = MakeGroup<GridLayoutGroup>({{10, 10}, {10, 10}});
    // Differs from the size set in LateUpdate, so the result tells which of the two the layout
    // saw.
    g->cellSize = {20, 20};
    group->gameObject().AddComponent<CellGrower>()->grid = g;
    engine.Frame();
    // Already 70 x 40 after a single frame: had layout run before LateUpdate, the second cell
    // would be at 20 and 20 x 20 in size.
    ExpectBox(BoxInGroup(*group, *children[1]), {70, 0, 70, 40});
}

}  // namespace
