// Shapes of filled, sliced and tiled images, checked by area and by count without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/UiGeometry.h"

using namespace platform;
using namespace platform::render;

namespace {

// Total area of the triangles.
float Area(const UiShape& s) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const Vector2 p = s.vertices[s.indices[i]].position, q = s.vertices[s.indices[i + 1]].position,
                      r = s.vertices[s.indices[i + 2]].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
}

TEST(UiGeometryTest, EveryFillMethodCoversItsShareOfTheRect) {
    const Rect rect(10, 20, 40, 30);
    using M = Image::FillMethod;
    for (M method : {M::Horizontal, M::Vertical, M::Radial90, M::Radial180, M::Radial360})
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false})
                for (float amount : {0.f, 0.1f, 0.25f, 0.4f, 0.5f, 0.77f, 1.f}) {
                    UiShape s;
                    BuildFilled(rect, Rect(0, 0, 1, 1), method, origin, clockwise, amount, s);
                    // Radial fills sweep angles, not areas; on a square rect the two agree at the
                    // corners and the edge middles, which these amounts include.
                    const bool exact = method == M::Horizontal || method == M::Vertical || amount == 0 || amount == 1 ||
                                       amount == 0.5f || (method == M::Radial360 && amount == 0.25f);
                    if (!exact) {
                        EXPECT_GT(Area(s), 0) << static_cast<int>(method) << " " << amount;
                        continue;
                    }
                    EXPECT_NEAR(Area(s), rect.width * rect.height * amount, 0.5f)
                        << "method " << static_cast<int>(method) << " origin " << origin << " clockwise " << clockwise
                        << " amount " << amount;
                    for (const UiVertex& v : s.vertices) {
                        EXPECT_GE(v.position.x, rect.xMin() - 1e-3f);
                        EXPECT_LE(v.position.x, rect.xMax() + 1e-3f);
                        EXPECT_GE(v.position.y, rect.yMin() - 1e-3f);
                        EXPECT_LE(v.position.y, rect.yMax() + 1e-3f);
                        // UVs follow positions across the rect.
                        EXPECT_NEAR(v.uv.x, (v.position.x - rect.x) / rect.width, 1e-4f);
                        EXPECT_NEAR(v.uv.y, (v.position.y - rect.y) / rect.height, 1e-4f);
                    }
                }
}

TEST(UiGeometryTest, SlicedBordersKeepTheirSizeAndShrinkTogetherWhenTheRectIsSmall) {
    UiShape s;
    BuildSliced(Rect(0, 0, 100, 50), Rect(0, 0, 1, 1), Vector4(10, 5, 10, 5), Vector4(0.25f, 0.25f, 0.25f, 0.25f), true, s);
    EXPECT_EQ(s.indices.size(), 9u * 6);
    EXPECT_NEAR(Area(s), 100 * 50, 1e-2f);
    UiShape hollow;
    BuildSliced(Rect(0, 0, 100, 50), Rect(0, 0, 1, 1), Vector4(10, 5, 10, 5), Vector4(0.25f, 0.25f, 0.25f, 0.25f), false, hollow);
    EXPECT_NEAR(Area(hollow), 100 * 50 - 80 * 40, 1e-2f);
    // 20 wide with borders of 10 + 30: both shrink by half; nothing is drawn twice.
    UiShape tight;
    BuildSliced(Rect(0, 0, 20, 50), Rect(0, 0, 1, 1), Vector4(10, 5, 30, 5), Vector4(0.1f, 0.1f, 0.3f, 0.1f), true, tight);
    EXPECT_NEAR(Area(tight), 20 * 50, 1e-2f);
}

TEST(UiGeometryTest, TilesRepeatFromTheCornerAndHugeCountsAreCapped) {
    UiShape s;
    BuildTiled(Rect(0, 0, 25, 10), Rect(0, 0, 1, 1), Vector2(10, 10), s);
    EXPECT_EQ(s.indices.size(), 3u * 6);
    EXPECT_NEAR(Area(s), 250, 1e-3f);
    // The last column is cut: half a tile, half the UVs.
    EXPECT_FLOAT_EQ(s.vertices.back().position.x, 25);
    EXPECT_FLOAT_EQ(s.vertices.back().uv.x, 0.5f);
    UiShape many;
    BuildTiled(Rect(0, 0, 10000, 10000), Rect(0, 0, 1, 1), Vector2(1, 1), many);
    EXPECT_LE(many.indices.size() / 6, static_cast<std::size_t>(kMaxTiles) + 200);
    EXPECT_NEAR(Area(many), 1e8f, 1e4f);
}

}  // namespace
