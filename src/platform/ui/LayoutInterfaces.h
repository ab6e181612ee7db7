#pragma once
// What layout asks of UI components: their size wishes (ILayoutElement) and who places whom
// (ILayoutController). Values below 0 mean "no opinion".
namespace platform {

struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    // Called children first, before the values below are read.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    // When several components of an object give a value, the highest priority wins.
    virtual int layoutPriority() const { return 0; }
};

// Sets rects: parents before children, and on one object its own size before its children.
struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// Places its children.
struct ILayoutGroup : ILayoutController {};
// Sizes its own rect.
struct ILayoutSelfController : ILayoutController {};

// An element that layout groups leave alone.
struct ILayoutIgnorer {
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace platform
