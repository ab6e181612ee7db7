/*
 * Finds the UI elements under a screen point by combining two orders. RaycastAll takes the sorting
 * canvases from CanvasesFrontToBack, lists each one's graphics through GraphicsInDrawOrder, and
 * keeps those that pass the target, rectangle, mask and group tests. Hits are sorted inside their
 * own canvas and appended, so canvas order outranks depth and depths of different canvases cannot
 * be compared. Nothing is stored between calls: each one reads the scene tree afresh.
 */
#include "platform/ui/UiRaycaster.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {
namespace {

bool IsSeparateCanvas(const SceneObject& o, const Canvas& sorting) {
    // The canvas being collected may override sorting itself; without this exit the walk would
    // stop at its own root object.
    if (&o == &sorting.gameObject()) return false;
    for (Canvas* c : o.GetComponents<Canvas>())
        if (c->isActiveAndEnabled() && c->overrideSorting) return true;
    return false;
}

bool HasDisabledCanvas(const SceneObject& o) {
    for (Canvas* c : o.GetComponents<Canvas>())
        if (!c->enabled()) return true;
    return false;
}

// Walks parents before children and siblings in list order, which gives the drawing order. An
// early return drops the whole subtree, so an inactive object or a disabled canvas hides
// everything below it.
void CollectDrawn(const SceneObject& o, const Canvas& sorting, std::vector<Graphic*>& out) {
    if (!o.activeInHierarchy() || IsSeparateCanvas(o, sorting) || HasDisabledCanvas(o)) return;
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->isActiveAndEnabled() && g->rectTransform()) out.push_back(g);
    for (const auto& child : o.children()) CollectDrawn(*child, sorting, out);
}

// Smaller ranks are nearer the viewer. The mode comes from the root canvas, so a nested canvas
// ranks with its root.
int ModeRank(const Canvas& c) {
    switch (c.rootCanvas()->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return 0;
        case RenderMode::ScreenSpaceCamera: return 1;
        case RenderMode::WorldSpace: return 2;
    }
    return 2;
}

// Inside every mask between the graphic and its canvas.
bool PassesClipping(const Graphic& g, const Canvas& sorting, Vector2 p, const Camera* camera) {
    // The walk goes up to the root canvas, not just the sorting one, so masks above a nested
    // sorting canvas still clip its graphics. The root's own masks are tested before the loop
    // ends.
    const SceneObject* top = &sorting.rootCanvas()->gameObject();
    for (const SceneObject* o = &g.gameObject(); o; o = o->parent()) {
        for (Mask* m : o->GetComponents<Mask>())
            if (m->isActiveAndEnabled() && !m->Contains(p, camera)) return false;
        for (RectMask2D* m : o->GetComponents<RectMask2D>())
            if (m->isActiveAndEnabled() && !m->Contains(p, camera)) return false;
        if (o == top) break;
    }
    return true;
}

struct CanvasEntry {
    Canvas* canvas;
    int mode;
    int order;
    float distance;
    std::vector<int> key;
};

}  // namespace

std::vector<Graphic*> UiRaycaster::GraphicsInDrawOrder(const Canvas& canvas) {
    std::vector<Graphic*> out;
    if (canvas.isActiveAndEnabled()) CollectDrawn(canvas.gameObject(), canvas, out);
    return out;
}

std::vector<Canvas*> UiRaycaster::CanvasesFrontToBack(Vector2 p) {
    std::vector<CanvasEntry> entries;
    for (Canvas* c : Canvas::AllEnabled()) {
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != c || !c->rectTransform()) continue;
        // A nested canvas under a disabled one shows nothing.
        bool hidden = false;
        for (const SceneObject* o = c->gameObject().parent(); o && !hidden; o = o->parent()) hidden = HasDisabledCanvas(*o);
        if (hidden) continue;
        CanvasEntry e{c, ModeRank(*c), c->sortingOrder, 0.f, c->HierarchyKey()};
        // Without an event camera the distance stays 0. When the ray misses the canvas plane it
        // becomes infinite, which puts the canvas behind others of equal mode and order.
        if (const Camera* cam = c->eventCamera()) {
            Vector3 world;
            const auto ray = RectTransformUtility::ScreenPointToRay(cam, p);
            if (ray && RectTransformUtility::ScreenPointToWorldPointInRectangle(*c->rectTransform(), p, cam, world))
                e.distance = Vector3::Distance(ray->origin, world);
            else e.distance = Mathf::Infinity;
        }
        entries.push_back(std::move(e));
    }
    // Each criterion decides only when the earlier ones tie: order 5 comes before order 1 in the
    // same mode, and with equal distances key {0, 2} comes before {0, 1}.
    std::stable_sort(entries.begin(), entries.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.mode != b.mode) return a.mode < b.mode;
        if (a.order != b.order) return a.order > b.order;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.key > b.key;  // later in the hierarchy draws on top
    });
    std::vector<Canvas*> out;
    for (auto& e : entries) out.push_back(e.canvas);
    return out;
}

std::vector<RaycastResult> UiRaycaster::RaycastAll(Vector2 p) {
    std::vector<RaycastResult> results;
    for (Canvas* canvas : CanvasesFrontToBack(p)) {
        const Camera* camera = canvas->eventCamera();
        if (canvas->rootCanvas()->renderMode == RenderMode::WorldSpace && !camera) continue;
        const auto ray = RectTransformUtility::ScreenPointToRay(camera, p);
        if (!ray) continue;
        const auto drawn = GraphicsInDrawOrder(*canvas);
        std::vector<RaycastResult> hits;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            Graphic* g = drawn[i];
            if (!g->raycastTarget) continue;
            const RectTransform& rt = *g->rectTransform();
            Vector3 world;
            Vector2 local;
            if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, p, camera, world)) continue;
            // The hit on the element's plane is taken into its local space, so the rectangle test
            // also holds for rotated or scaled elements.
            local = Vector2(rt.InverseTransformPoint(world));
            if (!rt.rect().Contains(local)) continue;
            if (!g->IsRaycastLocationValid(p, camera)) continue;
            if (!PassesClipping(*g, *canvas, p, camera)) continue;
            if (!CanvasGroup::BlocksRaycasts(g->gameObject())) continue;
            RaycastResult r;
            r.gameObject = &g->gameObject();
            r.graphic = g;
            r.camera = const_cast<Camera*>(camera);
            r.distance = camera ? Vector3::Distance(ray->origin, world) : 0.f;
            // Depth is the index among all drawn graphics, including those that are no raycast
            // targets, so the depths of the hits can have gaps.
            r.depth = static_cast<int>(i);
            r.sortingOrder = canvas->sortingOrder;
            r.screenPosition = p;
            r.worldPosition = world;
            hits.push_back(std::move(r));
        }
        std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
        results.insert(results.end(), hits.begin(), hits.end());
    }
    return results;
}

}  // namespace platform
