#pragma once
// Finds the UI elements under a screen point: canvases front to back (overlay before camera and
// world canvases, higher sorting order first, later in the hierarchy first), and within a
// canvas the graphics drawn last first. Only active, enabled raycast targets count, clipped by
// masks, and not inside a canvas group that lets pointers through.
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class Canvas;
class Graphic;

class UiRaycaster {
public:
    // Every element hit, topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // The graphics a canvas draws, in drawing order (nested canvases that sort on their own are
    // left out: they are canvases of their own).
    static std::vector<Graphic*> GraphicsInDrawOrder(const Canvas& canvas);
    // Sorting canvases (roots and nested ones that override sorting) front to back for a point.
    static std::vector<Canvas*> CanvasesFrontToBack(Vector2 screenPoint);
};

}  // namespace platform
