#pragma once
// Placement and style values shared by labels, 3D text and layout groups.
namespace platform {

// Where content sits in its box: the nine anchors, upper row first.
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// 0, 0.5 or 1 along x (left to right) and y (top to bottom); a value out of range (a bad
// file) counts as the nearest anchor.
inline int AnchorIndex(TextAnchor a) {
    const int i = static_cast<int>(a);
    return i < 0 ? 0 : i > 8 ? 8 : i;
}
inline float HorizontalFraction(TextAnchor a) { return static_cast<float>(AnchorIndex(a) % 3) * 0.5f; }
inline float VerticalFraction(TextAnchor a) { return static_cast<float>(AnchorIndex(a) / 3) * 0.5f; }

}  // namespace platform
