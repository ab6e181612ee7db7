/*
 * Keeps a rect given by anchors, pivot, sizeDelta_ and anchoredPosition_ in step with the plain
 * transform's localPosition_. Loaded values are only stored until ResolveFile folds them in on
 * first use. Sync then compares localPosition_ with lastLocal_, the position it last wrote: a
 * difference is an outside move and becomes the new anchored position, after which the local
 * position is worked out again from the parent's rect. Setters therefore sync before a change, to
 * take in earlier moves, and sync the tree after it. When ownCanvas_ drives the rect, the canvas
 * sets it instead.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Canvas.h"

namespace platform {

void RectTransform::Describe(TypeInfo<RectTransform>& t) {
    t.Base<Transform>()
        .Property("position", &RectTransform::FilePosition, &RectTransform::LoadPosition)
        .Property("anchorMin", &RectTransform::FileAnchorMin, &RectTransform::LoadAnchorMin)
        .Property("anchorMax", &RectTransform::FileAnchorMax, &RectTransform::LoadAnchorMax)
        .Property("pivot", &RectTransform::FilePivot, &RectTransform::LoadPivot)
        .Property("anchoredPosition", &RectTransform::FileAnchoredPosition, &RectTransform::LoadAnchoredPosition)
        .Property("sizeDelta", &RectTransform::FileSizeDelta, &RectTransform::LoadSizeDelta)
        .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::LoadOffsetMin)
        .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::LoadOffsetMax);
}

// --- scene-file values: applied together on first use, whatever order the file lists them in ---

Vector3 RectTransform::FilePosition() const {
    Sync();
    return localPosition_;
}
void RectTransform::LoadPosition(const Vector3& v) {
    localPosition_ = v;
    positionFromFile_ = true;
}
void RectTransform::LoadAnchoredPosition(const Vector2& v) {
    anchoredPosition_ = v;
    anchoredFromFile_ = true;
}
void RectTransform::LoadAnchorMin(const Vector2& v) {
    anchorMin_ = v;
    fileValues_ = true;
}
void RectTransform::LoadAnchorMax(const Vector2& v) {
    anchorMax_ = v;
    fileValues_ = true;
}
void RectTransform::LoadPivot(const Vector2& v) {
    pivot_ = v;
    fileValues_ = true;
}
void RectTransform::LoadSizeDelta(const Vector2& v) {
    sizeDelta_ = v;
    fileValues_ = true;
}
void RectTransform::LoadOffsetMin(const Vector2& v) {
    // Kept aside, because an offset changes both size and position and can only be applied once
    // the other values are known.
    pendingOffsetMin_ = v;
    fileValues_ = true;
}
void RectTransform::LoadOffsetMax(const Vector2& v) {
    pendingOffsetMax_ = v;
    fileValues_ = true;
}

void RectTransform::ResolveFile() const {
    if (!fileValues_ && !positionFromFile_ && !anchoredFromFile_) return;
    auto* self = const_cast<RectTransform*>(this);
    // A plain position counts only when the file gave no anchoredPosition; otherwise the anchored
    // one wins.
    if (positionFromFile_ && !anchoredFromFile_) anchoredPosition_ = Vector2(localPosition_) - AnchorReference();
    // Offsets come last: they are relative to the final anchors and pivot.
    if (pendingOffsetMin_) {
        // Moves the lower left corner and keeps the upper right. With position 0, size 100 and
        // pivot 0.5 the corner is at -50; a wanted -30 gives d = 20, so size 80 and position 10,
        // and the other corner stays at 50.
        const Vector2 d = *pendingOffsetMin_ - (anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_));
        self->sizeDelta_ -= d;
        anchoredPosition_ += Vector2::Scale(d, Vector2::one - pivot_);
    }
    if (pendingOffsetMax_) {
        const Vector2 d = *pendingOffsetMax_ - (anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one - pivot_));
        self->sizeDelta_ += d;
        anchoredPosition_ += Vector2::Scale(d, pivot_);
    }
    pendingOffsetMin_.reset();
    pendingOffsetMax_.reset();
    fileValues_ = positionFromFile_ = anchoredFromFile_ = false;
    lastLocal_ = localPosition_;  // what the file said is taken in; not an outside change
}

// --- geometry ---

RectTransform* RectTransform::parentRect() const { return dynamic_cast<RectTransform*>(parent()); }

Canvas* RectTransform::canvas() const {
    // The search begins at the object itself, and disabled canvases are passed over.
    for (const SceneObject* o = &gameObject(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

Vector2 RectTransform::ComputeSize() const {
    ResolveFile();
    if (Canvas* c = ownCanvas_.get(); c && c->DrivesRect()) {
        // The canvas must run first, since sizeDelta_ is read right after it.
        c->DriveRect();
        return sizeDelta_;
    }
    const RectTransform* p = parentRect();
    if (!p) return sizeDelta_;
    // The anchors take a share of the parent's size and sizeDelta_ is added: a parent of 200 with
    // anchors 0.25 and 0.75 and a delta of 10 gives 110. The parent's size is worked out afresh up
    // the chain, so this does not depend on an earlier sync.
    return Vector2::Scale(p->ComputeSize(), anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
    const Vector2 size = ComputeSize();
    // The pivot is the local origin: width 100 with pivot 0.5 runs from -50 to 50.
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return Vector2::zero;
    const Rect pr = p->rect();
    // The point between the anchors at the pivot's fraction, from which anchoredPosition_ is
    // measured. Anchors 0.2 and 0.6 with pivot 0.5 give 0.4 of the parent's size.
    const Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.min() + Vector2::Scale(pr.size(), a);
}

void RectTransform::Sync() const {
    ResolveFile();
    if (Canvas* c = ownCanvas_.get(); c && c->DrivesRect()) {
        c->DriveRect();
        return;
    }
    auto* self = const_cast<RectTransform*>(this);
    const Vector2 ref = AnchorReference();
    // Someone moved it through the plain Transform calls: take that as the new anchored position.
    if (localPosition_.x != lastLocal_.x || localPosition_.y != lastLocal_.y)
        anchoredPosition_ = Vector2(localPosition_) - ref;
    // Only x and y follow the anchors; z stays as set. If the parent's growth moves the reference
    // from 0 to 50, an anchored 10 becomes a local 60.
    self->localPosition_.x = ref.x + anchoredPosition_.x;
    self->localPosition_.y = ref.y + anchoredPosition_.y;
    lastLocal_ = localPosition_;
}

void RectTransform::SyncChildren() const {
    // The walk stops at a child without a RectTransform, so rects below such a child are not
    // reached.
    for (const auto& child : gameObject().children())
        if (auto* rt = dynamic_cast<RectTransform*>(&child->transform())) rt->SyncTree();
}

void RectTransform::SyncTree() const {
    Sync();
    SyncChildren();
}

void RectTransform::SyncChain() const {
    std::vector<const RectTransform*> chain;
    // Ends at the first parent that is not a RectTransform, then syncs from the top down.
    for (const RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

// --- values ---

Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
    // Without this, an outside move not yet taken in would look new to the later sync and
    // overwrite v.
    Sync();
    anchoredPosition_ = v;
    SyncTree();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    SyncTree();  // earlier changes are taken in against the old geometry
    anchorMin_ = v;
    SyncTree();
}

void RectTransform::SetAnchorMax(const Vector2& v) {
    SyncTree();
    anchorMax_ = v;
    SyncTree();
}

void RectTransform::SetPivot(const Vector2& v) {
    SyncTree();
    // Position and size values stay, so the rect itself shifts: with the anchors together and
    // width 100, going from pivot 0 to 1 moves it 100 to the left.
    pivot_ = v;
    SyncTree();
}

void RectTransform::SetSizeDelta(const Vector2& v) {
    SyncTree();
    sizeDelta_ = v;
    SyncTree();
}

Vector2 RectTransform::offsetMin() const {
    const Vector2 a = anchoredPosition();
    return a - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    const Vector2 a = anchoredPosition();
    return a + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    SyncTree();
    const Vector2 d = v - offsetMin();
    sizeDelta_ -= d;
    // Makes up for the size change so that the upper right corner stays put.
    anchoredPosition_ += Vector2::Scale(d, Vector2::one - pivot_);
    SyncTree();
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    SyncTree();
    const Vector2 d = v - offsetMax();
    sizeDelta_ += d;
    // The lower left corner stays put: with pivot 0.25 and d = 40 the position moves by 10, and a
    // quarter of the added size lies before the pivot.
    anchoredPosition_ += Vector2::Scale(d, pivot_);
    SyncTree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    SyncTree();
    const int i = static_cast<int>(axis);
    const RectTransform* p = parentRect();
    const float parentSize = p ? p->ComputeSize()[i] : 0.f;
    // Takes off what the anchors already give: a size of 250 in a parent of 300 with anchors 0 and
    // 1 needs a delta of -50.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    SyncTree();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    SyncTree();
    const int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.f : 0.f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // Measured from the edge to the pivot, negative from the top or right: inset 10, size 100 and
    // pivot 0.5 give 60 from the left and -60 from the right.
    anchoredPosition_[axis] = fromEnd ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    SyncTree();
}

void RectTransform::PlaceAlongAxis(int axis, float pos, float size, float scale) {
    if (axis != 0 && axis != 1) return;
    SyncTree();
    // Both axes are anchored to the parent's upper left corner, even though one is placed, so a
    // stretched child's size on the other axis becomes its bare sizeDelta_.
    anchorMin_ = anchorMax_ = Vector2(0, 1);
    sizeDelta_[axis] = size;
    // Distances down are negative because y points up: pos 10, size 40 and pivot 0.5 at scale 1
    // give -30. Scale only corrects the position here; the child's own scale is not set.
    anchoredPosition_[axis] = axis == 0 ? pos + size * pivot_[axis] * scale : -pos - size * (1 - pivot_[axis]) * scale;
    SyncTree();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    // Corners run lower left, upper left, upper right, lower right.
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    // Local positions up the chain may be out of date, and the matrix is built from them.
    SyncChain();
    auto corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    for (auto& c : corners) c = m.MultiplyPoint3x4(c);
    return corners;
}

SceneObject* CreateUiObject(std::string name, Transform* parent) {
    auto owned = SceneObject::CreateDetached(std::move(name), true);
    // Taken before ownership moves to the parent or scene; the caller gets a pointer it does not
    // own.
    SceneObject* raw = owned.get();
    if (parent) parent->gameObject().AdoptChild(std::move(owned));
    else Engine::Current().scenes().ActiveOrDefault().AddRoot(std::move(owned));
    // Asked only once the object is attached.
    if (raw->IsLive()) raw->ActivateTree();
    return raw;
}

}  // namespace platform
