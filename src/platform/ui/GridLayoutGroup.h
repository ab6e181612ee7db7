#pragma once
// Lays its children out in a grid of equal cells, filled row by row or column by column from a
// chosen corner; the number of columns or rows can be fixed.
#include "platform/math/Vector2.h"
#include "platform/ui/LayoutGroup.h"

namespace platform {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    static void Describe(TypeInfo<GridLayoutGroup>& t);

    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // at least 1

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
    int count() const { return static_cast<int>(rectChildren_.size()); }
    int constraintCountClamped() const { return constraintCount < 1 ? 1 : constraintCount; }
};

}  // namespace platform
