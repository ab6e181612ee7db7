#pragma once
// The transform of a UI element: a rectangle placed by anchors in its parent's rectangle.
//
// The anchors are fractions of the parent rect; the pivot is the point of the element's own rect
// that anchoredPosition places, relative to the anchor reference point. The size is the distance
// between the anchors plus sizeDelta. Under a screen-space canvas, world units are screen pixels.
#include <array>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace platform {

class Canvas;

class RectTransform : public Transform {
public:
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    static void Describe(TypeInfo<RectTransform>& t);

    Vector2 anchorMin() const { return FileAnchorMin(); }
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const { return FileAnchorMax(); }
    void SetAnchorMax(const Vector2& v);
    Vector2 pivot() const { return FilePivot(); }
    void SetPivot(const Vector2& v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    Vector2 sizeDelta() const { return FileSizeDelta(); }
    void SetSizeDelta(const Vector2& v);
    // Lower-left corner relative to the lower-left anchor; upper-right relative to the upper-right anchor.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    // The element's rectangle in its own local space (the pivot at the origin).
    Rect rect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    std::array<Vector3, 4> GetLocalCorners() const;

    // Sets sizeDelta so that the size along the axis becomes `size` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, `inset` from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Layout groups: anchors to the parent's top left and places the element `pos` from the left
    // (axis 0) or top (axis 1) edge with the given size; `scale` is the element's own scale there.
    void PlaceAlongAxis(int axis, float pos, float size, float scale = 1.f);

    // The nearest RectTransform parent, or null.
    RectTransform* parentRect() const;
    // The nearest enabled canvas at or above this element, or null.
    Canvas* canvas() const;

    // Brings localPosition in line with anchoredPosition and the parent's current rect, for this
    // element and its ancestors (so world positions read through Transform are current).
    void SyncChain() const;
    // The same for this element and everything below it.
    void SyncTree() const;

private:
    friend class Canvas;
    // Scene-file forms. The loaded values are combined on first use, whatever their order in the
    // file: "position" counts as the anchored position only when the file gives none, and offsets
    // apply last.
    Vector3 FilePosition() const;
    void LoadPosition(const Vector3& v);
    Vector2 FileAnchoredPosition() const { return anchoredPosition(); }
    void LoadAnchoredPosition(const Vector2& v);
    Vector2 FileAnchorMin() const { return ResolveFile(), anchorMin_; }
    void LoadAnchorMin(const Vector2& v);
    Vector2 FileAnchorMax() const { return ResolveFile(), anchorMax_; }
    void LoadAnchorMax(const Vector2& v);
    Vector2 FilePivot() const { return ResolveFile(), pivot_; }
    void LoadPivot(const Vector2& v);
    Vector2 FileSizeDelta() const { return ResolveFile(), sizeDelta_; }
    void LoadSizeDelta(const Vector2& v);
    void LoadOffsetMin(const Vector2& v);
    void LoadOffsetMax(const Vector2& v);
    void ResolveFile() const;

    Vector2 ComputeSize() const;
    // The anchor reference point in the parent's local space.
    Vector2 AnchorReference() const;
    void Sync() const;
    void SyncChildren() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.f, 100.f};
    mutable Vector2 anchoredPosition_;
    // localPosition as last written here; a different value means someone set it directly.
    mutable Vector3 lastLocal_;
    mutable bool positionFromFile_ = false;
    mutable bool anchoredFromFile_ = false;
    mutable bool fileValues_ = false;
    mutable std::optional<Vector2> pendingOffsetMin_, pendingOffsetMax_;
    Ref<Canvas> ownCanvas_;  // a canvas on this object, set by the canvas
};

// Creates a live object with a RectTransform under `parent` (or at the root of the active scene);
// Awake and OnEnable of what is added later run at once, as for any live object.
SceneObject* CreateUiObject(std::string name, Transform* parent = nullptr);

}  // namespace platform
