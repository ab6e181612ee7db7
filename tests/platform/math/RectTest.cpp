/*
 * Tests Rect as a position plus a size that may be negative, with edges derived from the two.
 * Containment and overlap are run over tables of points and rects on and near the edges. The
 * setter test is one chain in which each step starts from the rect the previous step left, so its
 * steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Rect.h"

namespace platform {
namespace {

using testing::Near;

// The min edges belong to the rect and the max edges do not, so neighbouring rects tile without
// sharing points.
TEST(Rect, ContainsIncludesMinEdgesOnly) {
    const Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{0, 0}, true},        {{5, 2.5f}, true},     {{9.999f, 4.999f}, true}, {{10, 0}, false},
        {{0, 5}, false},       {{10, 5}, false},      {{-0.001f, 1}, false},    {{1, -0.001f}, false},
        {{9.999f, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString(3);
        // The Vector3 overload must ignore z, hence the arbitrary 123.
        EXPECT_EQ(r.Contains(Vector3(c.point.x, c.point.y, 123)), c.inside) << c.point.ToString(3);
    }
    // Two rects sharing an edge never both contain a point on it.
    const Rect next(10, 0, 10, 5);
    EXPECT_FALSE(r.Contains(Vector2(10, 2)));
    EXPECT_TRUE(next.Contains(Vector2(10, 2)));
}

TEST(Rect, NegativeSizeNeedsAllowInverse) {
    const Rect flipped(10, 5, -10, -5);  // spans 0..10 by 0..5
    // Without the flag the test asks for x >= 10 and x < 0 at once, which no point meets.
    EXPECT_FALSE(flipped.Contains(Vector2(5, 2)));
    EXPECT_FALSE(flipped.Contains(Vector3(5, 2, 0)));
    EXPECT_TRUE(flipped.Contains(Vector3(5, 2, 0), true));
    EXPECT_FALSE(flipped.Contains(Vector3(11, 2, 0), true));
    EXPECT_TRUE(flipped.Overlaps(Rect(4, 1, 2, 2), true));
    EXPECT_FALSE(flipped.Overlaps(Rect(4, 1, 2, 2)));
}

// Rects that merely touch do not overlap: (10, 0, 5, 5) starts at x = 10, where r ends. The loop
// asks both ways round, since the answer must be symmetric.
TEST(Rect, Overlaps) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool overlaps;
    };
    const std::vector<Case> cases = {
        {{5, 5, 10, 10}, true},  {{2, 2, 1, 1}, true},     {{-5, -5, 30, 30}, true},
        {{10, 0, 5, 5}, false},  {{0, 10, 5, 5}, false},   {{-5, 0, 5, 5}, false},
        {{9.99f, 9.99f, 1, 1}, true}, {{20, 20, 1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.ToString();
        EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.ToString();
    }
}

TEST(Rect, EdgesCentreAndSetters) {
    Rect r = Rect::MinMaxRect(1, 2, 4, 8);
    // MinMaxRect takes edges, not a size: the width is 4 - 1 = 3 and the height 8 - 2 = 6.
    EXPECT_EQ(r, Rect(1, 2, 3, 6));
    EXPECT_TRUE(Near(r.center(), Vector2(2.5f, 5), 0));
    EXPECT_TRUE(Near(r.max(), Vector2(4, 8), 0));
    // Moving a min edge keeps the max edge.
    r.SetXMin(0);
    // The max edge stays at 4, so the width grows from 3 to 4.
    EXPECT_EQ(r, Rect(0, 2, 4, 6));
    r.SetYMin(4);
    EXPECT_EQ(r, Rect(0, 4, 4, 4));
    // Moving a max edge keeps the min edge.
    r.SetXMax(10);
    EXPECT_EQ(r, Rect(0, 4, 10, 4));
    // The centre and the position move the whole rect.
    r.SetCenter(Vector2(0, 0));
    // Half the size is subtracted from the centre: 0 - 10 / 2 = -5 and 0 - 4 / 2 = -2.
    EXPECT_EQ(r, Rect(-5, -2, 10, 4));
    r.SetPosition(Vector2(1, 1));
    EXPECT_EQ(r, Rect(1, 1, 10, 4));
    r.SetSize(Vector2(2, 3));
    EXPECT_EQ(r, Rect(1, 1, 2, 3));
    r.SetMin(Vector2(0, 0));
    // The max corner (3, 4) stays put, so the size becomes 3 by 4.
    EXPECT_EQ(r, Rect(0, 0, 3, 4));
    // Equality has no tolerance that would absorb a difference of 0.0001.
    EXPECT_FALSE(r == Rect(0, 0, 3, 4.0001f));
    // Both conversions clamp to the rect. Here 0.5 * 3 = 1.5, while 2 is cut to 1 and gives the
    // max edge 4; the other way, y = -1 lies below the rect and becomes 0.
    EXPECT_TRUE(Near(Rect::NormalizedToPoint(r, Vector2(0.5f, 2)), Vector2(1.5f, 4), 1e-6f));
    EXPECT_TRUE(Near(Rect::PointToNormalized(r, Vector2(1.5f, -1)), Vector2(0.5f, 0), 1e-6f));
    EXPECT_EQ(Rect(1, 2, 3, 4).ToString(), "(x:1.00, y:2.00, width:3.00, height:4.00)");
}

}  // namespace
}  // namespace platform
