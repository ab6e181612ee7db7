/*
 * Divides the panel size by the wanted number of cells and writes the result to the grid layout on
 * the same object, once at the start and again in every LateUpdate.
 */
#include "library/gridFitter.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"

void gridFitter::Describe(platform::TypeInfo<gridFitter>& t) {
    t.Field("pSize", &gridFitter::pSize).Field("cSize", &gridFitter::cSize).Field("newSize", &gridFitter::newSize);
}

void gridFitter::Start() {
    // With a plain transform there is nothing to measure, and pSize keeps the value it already
    // had.
    if (auto* rect = dynamic_cast<platform::RectTransform*>(&transform())) pSize = platform::Vector2(rect->rect().width, rect->rect().height);
    Apply();
}

void gridFitter::LateUpdate() { Apply(); }

void gridFitter::Apply() {
    // A zero divisor would make an infinite cell; that axis keeps its cell size.
    auto* grid = GetComponent<platform::GridLayoutGroup>();
    const platform::Vector2 old = grid ? grid->cellSize : platform::Vector2();
    // A panel 600 wide with cSize.x of 3 gives cells 200 wide.
    newSize = platform::Vector2(cSize.x != 0 ? pSize.x / cSize.x : old.x, cSize.y != 0 ? pSize.y / cSize.y : old.y);
    if (grid) grid->cellSize = newSize;
}
