/*
 * Keeps a shared list of enabled canvases, finds the canvas a nested one belongs to or sorts with,
 * and lays out the rect of a canvas that fills the screen. Enabling adds a canvas to the list;
 * disabling or destroying removes it. The root and sorting queries walk the parents afresh on each
 * call and count only active, enabled canvases, so switching a parent canvas off changes their
 * answers at once. DriveRect takes its scale from an enabled CanvasScaler first, then derives size
 * and position from it.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

void Canvas::Describe(TypeInfo<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("worldCamera", &Canvas::worldCamera);
}

Canvas::~Canvas() { std::erase(Enabled(), this); }

const std::vector<Canvas*>& Canvas::AllEnabled() { return Enabled(); }

void Canvas::Awake() {
    if (auto* rt = rectTransform()) rt->ownCanvas_ = this;
    else Log::Error("Canvas on '" + gameObject().name() + "' needs a RectTransform; it shows nothing");
}

void Canvas::OnEnable() {
    if (!rectTransform()) return;
    rectTransform()->ownCanvas_ = this;
    // The search keeps the list free of duplicates. A canvas without a RectTransform has already
    // returned above and never enters it.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

bool Canvas::isRootCanvas() const {
    for (const SceneObject* o = gameObject().parent(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // The walk doesn't stop at the first match, so the outermost enabled canvas wins. With none
    // above, the canvas is its own root, whether or not it is enabled itself.
    Canvas* root = const_cast<Canvas*>(this);
    for (const SceneObject* o = gameObject().parent(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return root;
}

Canvas* Canvas::sortingCanvas() const {
    if (overrideSorting) return const_cast<Canvas*>(this);
    // Nested canvases that neither override sorting nor are roots are passed over. For A > B > C
    // with only A a root, C sorts with A; if B overrides sorting, C sorts with B.
    for (const SceneObject* o = gameObject().parent(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && (c->overrideSorting || c->isRootCanvas()))
            return c;
    return const_cast<Canvas*>(this);
}

Camera* Canvas::eventCamera() const {
    // The mode and camera come from the root; a nested canvas's own renderMode has no say here.
    const Canvas* root = rootCanvas();
    if (root->renderMode != RenderMode::WorldSpace) return nullptr;
    if (Camera* cam = root->worldCamera.get(); cam && cam->isActiveAndEnabled()) return cam;
    return Camera::main();
}

bool Canvas::DrivesRect() const {
    return renderMode != RenderMode::WorldSpace && isActiveAndEnabled() && isRootCanvas();
}

void Canvas::DriveRect() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (CanvasScaler* s = scaler_.get(); s && s->isActiveAndEnabled()) {
        scaleFactor = s->ScaleFactorFor(screen, Screen::dpi());
        referencePixelsPerUnit = s->referencePixelsPerUnit;
    }
    // The floor keeps the division below finite when the scale factor is zero or negative.
    const float scale = std::max(scaleFactor, 1e-4f);
    rt->anchorMin_ = rt->anchorMax_ = Vector2::zero;
    rt->pivot_ = Vector2(0.5f, 0.5f);
    // Size times scale covers the screen: 1920x1080 at scale 2 gives a 960x540 rect, scaled by 2
    // and centred at (960, 540).
    rt->sizeDelta_ = screen / scale;
    rt->localScale_ = Vector3(scale, scale, scale);
    rt->localRotation_ = Quaternion::identity;
    rt->localPosition_ = Vector3(screen.x / 2, screen.y / 2, 0);
    rt->anchoredPosition_ = Vector2(rt->localPosition_);
    rt->lastLocal_ = rt->localPosition_;
    rt->fileValues_ = rt->positionFromFile_ = rt->anchoredFromFile_ = false;
    rt->pendingOffsetMin_.reset();
    rt->pendingOffsetMax_.reset();
}

std::vector<int> Canvas::HierarchyKey() const {
    std::vector<int> key;
    // Indices are gathered from the canvas upwards and then reversed. Sibling 0 under root object
    // 2 in scene 1 collects 0, 2, 1 and returns {1, 2, 0}. Compared as vectors, a parent's key is
    // a prefix of its child's and sorts before it.
    for (const SceneObject* o = &gameObject(); o; o = o->parent()) key.push_back(o->SiblingIndex());
    int sceneIndex = 0;
    if (Engine::HasCurrent()) {
        const auto scenes = Engine::Current().scenes().AllScenes();
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i] == gameObject().scene()) sceneIndex = static_cast<int>(i);
    }
    key.push_back(sceneIndex);
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace platform
