/*
 * Works out the size a grid of equal cells asks for, then puts each child in its cell. The two
 * input methods turn the child count and the constraint into columns and rows and report the space
 * these take. The layout pass for axis 0 gives the children their size, and the one for axis 1
 * sets both coordinates. The flexible constraint reads the element's current rect, so the width
 * must be settled before the vertical steps run.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void GridLayoutGroup::Describe(TypeInfo<GridLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {

// Rounds up: 7 children in columns of 3 give (7 + 2) / 3 = 3. The sum is done in long long because
// d can be INT_MAX, which CellsThatFit returns for "no limit".
int CeilDiv(int n, int d) { return d <= 0 ? n : static_cast<int>((static_cast<long long>(n) + d - 1) / d); }

// How many cells of `cell` with `gap` fit into `length`; at least 1, "no limit" for cells of no size.
int CellsThatFit(float length, float cell, float gap) {
    // One gap is added to the length because n cells have only n - 1 gaps: for length 320, cell
    // 100 and gap 10, 330 / 110 gives 3. The 0.001 keeps an exact fit from losing a cell to float
    // rounding.
    if (cell + gap <= 0) return INT_MAX;
    const float n = std::floor((length + gap + 0.001f) / (cell + gap));
    // The comparison comes before the cast, since converting a float beyond the int range is
    // undefined.
    return std::max(1, n >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(n));
}

}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCountClamped();
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count(), constraintCountClamped());
    } else {
        // A flexible grid can shrink to one column but prefers a roughly square shape: 10 children
        // ask for ceil(3.16) = 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count()))));
    }
    const float pad = static_cast<float>(padding.horizontal());
    // Each column brings a gap and the last one is taken off again: 3 columns of 100 with a gap of
    // 10 need 330 - 10 = 320, plus padding.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count(), constraintCountClamped());
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = constraintCountClamped();
    } else {
        // The number of rows follows from the width the element has now. At 320 wide without
        // padding, cells of 100 with a gap of 10 make 3 columns, so 7 children need 3 rows.
        const RectTransform* rt = rectTransform();
        const float width = rt ? rt->rect().width : 0.f;
        const int cellsX = CellsThatFit(width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        minRows = CeilDiv(count(), cellsX);
    }
    const float space = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    // The horizontal pass only sizes the cells; the vertical pass places them, once both sizes are known.
    if (axis == 0) {
        for (RectTransform* child : rectChildren_) {
            child->SetAnchorMin(Vector2(0, 1));
            child->SetAnchorMax(Vector2(0, 1));
            child->SetSizeDelta(cellSize);
        }
        return;
    }
    const RectTransform* rt = rectTransform();
    // Returning on an empty list also keeps n at 1 or more, which the clamps below need for their
    // upper bound not to fall under 1.
    if (!rt || rectChildren_.empty()) return;
    const Vector2 size = rt->rect().size();
    const int n = count();
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = constraintCountClamped();
        if (n > cellsX) cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = constraintCountClamped();
        if (n > cellsY) cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = CellsThatFit(size.x - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        cellsY = CellsThatFit(size.y - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // The corner's value holds both directions: the remainder is 1 for the right side, the
    // quotient 1 for the lower side. LowerLeft, 2, gives 0 and 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Only the columns and rows in use count towards the block that gets aligned: 2 children
        // in a grid of 3 columns make a block 2 wide.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, CeilDiv(n, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, CeilDiv(n, perMainAxis));
    }
    const Vector2 required(actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // A right or lower start mirrors the index within the used block. With 3 columns filled by
        // rows, child 3 falls in column 0 of row 1; from the right that becomes column 3 - 1 - 0 =
        // 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*rectChildren_[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x, 1.f);
        SetChildAlongAxis(*rectChildren_[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y, 1.f);
    }
}

}  // namespace platform
