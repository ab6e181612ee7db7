#pragma once
// An axis-aligned 2D rectangle by position and size: screen areas, UI rects, viewport regions.
#include <iosfwd>
#include <string>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
    static const Rect zero;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }

    // Setting a min edge keeps the opposite max edge where it is (the size changes).
    void SetXMin(float value);
    void SetYMin(float value);
    // Setting a max edge keeps the min edge (the size changes).
    void SetXMax(float value) { width = value - x; }
    void SetYMax(float value) { height = value - y; }
    // Moves the rect, keeping its size.
    void SetPosition(const Vector2& value) {
        x = value.x;
        y = value.y;
    }
    void SetSize(const Vector2& value) {
        width = value.x;
        height = value.y;
    }
    // Moves the rect so its centre is at value, keeping its size.
    void SetCenter(const Vector2& value);
    void SetMin(const Vector2& value) {
        SetXMin(value.x);
        SetYMin(value.y);
    }
    void SetMax(const Vector2& value) {
        SetXMax(value.x);
        SetYMax(value.y);
    }
    void Set(float newX, float newY, float newWidth, float newHeight) {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }

    // Inside when xMin <= x < xMax and yMin <= y < yMax: the min edges belong to the rect, the max edges
    // do not, so rects that share an edge never both contain a point.
    bool Contains(const Vector2& point) const;
    // Uses x and y. With allowInverse a negative width or height is treated as spanning the other way.
    bool Contains(const Vector3& point, bool allowInverse = false) const;
    // True when the interiors intersect (touching edges do not overlap).
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;

    // Point in the rect for normalised coordinates (0..1 each, clamped).
    static Vector2 NormalizedToPoint(const Rect& rect, const Vector2& normalizedCoordinates);
    // Normalised coordinates (0..1 each, clamped) of a point.
    static Vector2 PointToNormalized(const Rect& rect, const Vector2& point);

    // "(x:0.00, y:0.00, width:0.00, height:0.00)".
    std::string ToString(int decimals = 2) const;

    // Exact comparison of the four values.
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

std::ostream& operator<<(std::ostream& out, const Rect& rect);

}  // namespace platform
