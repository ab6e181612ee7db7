#pragma once
// Runs layout: sizes are gathered children first, then rects are set parents first (on one
// object its own size before its children), width before height. The engine lays out every
// canvas once a frame after LateUpdate; code that needs the result at once forces it.
namespace platform {

class RectTransform;

class LayoutRebuilder {
public:
    // Lays out `root` and everything below it now.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
    // Layout runs every frame anyway; kept for code written against the usual toolkit.
    static void MarkLayoutForRebuild(RectTransform& rect) {}
};

}  // namespace platform
