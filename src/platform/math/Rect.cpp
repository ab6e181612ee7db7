/*
 * Moves the edges of a 2D rectangle, tests points and other rectangles against it, and maps
 * between points and normalised coordinates. Width and height may be negative; the tests taking
 * allowInverse can reorder such rectangles through Ordered first.
 */
#include "platform/math/Rect.h"

#include <ostream>

#include "platform/math/MathFormat.h"
#include "platform/math/Mathf.h"

namespace platform {

namespace {

// The same rect with a non-negative width and height.
Rect Ordered(const Rect& rect) {
    Rect result = rect;
    if (result.width < 0.0f) {
        // The corner must move before the sign flips: x = 5, width = -3 becomes x = 2, width = 3.
        result.x += result.width;
        result.width = -result.width;
    }
    if (result.height < 0.0f) {
        result.y += result.height;
        result.height = -result.height;
    }
    return result;
}

}  // namespace

void Rect::SetXMin(float value) {
    // Read before x changes, so that the right edge stays put. A value beyond it leaves a negative
    // width.
    float oldXMax = xMax();
    x = value;
    width = oldXMax - x;
}

void Rect::SetYMin(float value) {
    float oldYMax = yMax();
    y = value;
    height = oldYMax - y;
}

void Rect::SetCenter(const Vector2& value) {
    x = value.x - width / 2.0f;
    y = value.y - height / 2.0f;
}

bool Rect::Contains(const Vector2& point) const {
    // Half-open, so rectangles sharing an edge never both contain a point on it. A negative width
    // or height matches nothing.
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Contains(const Vector3& point, bool allowInverse) const {
    Vector2 flat{point.x, point.y};
    if (!allowInverse) return Contains(flat);
    return Ordered(*this).Contains(flat);
}

bool Rect::Overlaps(const Rect& other) const {
    // Strict comparisons, so rectangles that only touch do not overlap.
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    if (!allowInverse) return Overlaps(other);
    // Both sides need ordering, since either may be inverted.
    return Ordered(*this).Overlaps(Ordered(other));
}

Vector2 Rect::NormalizedToPoint(const Rect& rect, const Vector2& normalizedCoordinates) {
    return {Mathf::Lerp(rect.xMin(), rect.xMax(), normalizedCoordinates.x),
            Mathf::Lerp(rect.yMin(), rect.yMax(), normalizedCoordinates.y)};
}

Vector2 Rect::PointToNormalized(const Rect& rect, const Vector2& point) {
    return {Mathf::InverseLerp(rect.xMin(), rect.xMax(), point.x),
            Mathf::InverseLerp(rect.yMin(), rect.yMax(), point.y)};
}

std::string Rect::ToString(int decimals) const {
    return "(x:" + detail::FormatFixed(x, decimals) + ", y:" + detail::FormatFixed(y, decimals) +
           ", width:" + detail::FormatFixed(width, decimals) + ", height:" + detail::FormatFixed(height, decimals) +
           ")";
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) { return out << rect.ToString(); }

}  // namespace platform
