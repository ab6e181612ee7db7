/*
 * Turns an image's settings into vertices and triangle indices in rect space. BuildImage is the
 * entry point: it works out the sprite's UV rectangle and then picks the sliced, tiled, filled or
 * plain quad path. Each path works on positions and UVs in parallel, so a piece cut from the
 * rectangle shows the matching piece of the texture. Output is appended to the given UiShape
 * through AddQuad and AddFan and is not cleared here, so a caller that reuses a shape must call
 * Clear first.
 */
#include "platform/render/UiGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Sprite.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"

namespace platform::render {
namespace {

Vector2 Lerp2(const Rect& r, float u, float v) { return Vector2(r.x + r.width * u, r.y + r.height * v); }

// Where a ray from `c` (inside the unit square) at `degrees` leaves the square.
Vector2 BoxExit(Vector2 c, float degrees) {
    // Finds the nearest side the ray meets: t is the smallest distance to a side the ray heads
    // for. From (0.5, 0.5) at 45 degrees both axes give t = 0.707, so the exit is the corner (1,
    // 1).
    const float a = degrees * Mathf::Deg2Rad;
    const float dx = std::cos(a), dy = std::sin(a);
    float t = Mathf::Infinity;
    // The thresholds skip an axis the ray barely moves along. In float, cos(90 degrees) is about
    // -4e-8, and from c.x = 0 the test against the left side would give t = 0 and leave the ray
    // stuck at its start.
    if (dx > 1e-6f) t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -c.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -c.y / dy);
    if (!std::isfinite(t)) t = 0;
    return Vector2(std::clamp(c.x + dx * t, 0.f, 1.f), std::clamp(c.y + dy * t, 0.f, 1.f));
}

// A pie slice of the unit square around `c`, from `start` sweeping `sweep` degrees (negative:
// clockwise), as a polygon in unit coordinates. Corners inside the sweep are kept so that the
// edge follows the square exactly.
std::vector<Vector2> Sector(Vector2 c, float start, float sweep) {
    std::vector<float> angles{start, start + sweep};
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
    for (const Vector2& k : corners) {
        const Vector2 d = k - c;
        // A corner that is the centre itself has no direction, so it gets no angle.
        if (d.sqrMagnitude() < 1e-10f) continue;
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // Every turn of the corner's angle that lies in the sweep.
        for (float turn = -720; turn <= 720; turn += 360)
            if (a + turn > lo && a + turn < hi) angles.push_back(a + turn);
    }
    // From corner (0, 0) with start 90 and sweep -90, the ends 90 and 0 plus the corner at 45 sort
    // to 0, 45, 90. Reversed, they give the outline centre, (0, 1), (1, 1), (1, 0).
    std::sort(angles.begin(), angles.end());
    if (sweep < 0) std::reverse(angles.begin(), angles.end());
    // The centre goes first because AddFan joins every triangle to the first vertex. That keeps
    // sweeps beyond 180 degrees correct, although their outline is not convex.
    std::vector<Vector2> poly{c};
    for (float a : angles) poly.push_back(BoxExit(c, a));
    return poly;
}

}  // namespace

void UiShape::AddQuad(const Rect& r, const Rect& uv) {
    // Indices count from the vertices already present, so shapes can pile up in one buffer: a
    // second quad has base 4 and adds 4, 5, 6 and 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({Vector2(r.xMin(), r.yMin()), Vector2(uv.xMin(), uv.yMin())});
    vertices.push_back({Vector2(r.xMin(), r.yMax()), Vector2(uv.xMin(), uv.yMax())});
    vertices.push_back({Vector2(r.xMax(), r.yMax()), Vector2(uv.xMax(), uv.yMax())});
    vertices.push_back({Vector2(r.xMax(), r.yMin()), Vector2(uv.xMax(), uv.yMin())});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiShape::AddFan(const std::vector<UiVertex>& polygon) {
    if (polygon.size() < 3) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), polygon.begin(), polygon.end());
    for (std::uint32_t i = 1; i + 1 < polygon.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
}

Rect SpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->texture() || sprite->texture()->width() <= 0 || sprite->texture()->height() <= 0)
        return Rect(0, 0, 1, 1);
    const float w = static_cast<float>(sprite->texture()->width()), h = static_cast<float>(sprite->texture()->height());
    const Rect r = sprite->rect();
    return Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

Rect PreserveAspect(const Rect& rect, Vector2 pivot, const Sprite& sprite) {
    const Rect s = sprite.rect();
    // Empty sizes return the rectangle unchanged, which also keeps the divisions below away from
    // zero.
    if (s.width <= 0 || s.height <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    const float spriteAspect = s.width / s.height;
    const float rectAspect = rect.width / rect.height;
    Rect out = rect;
    // The side that is too long shrinks and the pivot shares out the spare room. A 200x100 sprite
    // in a 100x100 rect gets height 50, and a pivot of 0.5 moves it up by 25.
    if (spriteAspect > rectAspect) {
        out.height = rect.width / spriteAspect;
        out.y = rect.y + (rect.height - out.height) * pivot.y;
    } else {
        out.width = rect.height * spriteAspect;
        out.x = rect.x + (rect.width - out.width) * pivot.x;
    }
    return out;
}

void BuildFilled(const Rect& rect, const Rect& uv, Image::FillMethod method, int origin, bool clockwise, float amount,
                 UiShape& out) {
    // Non-finite amounts become 0 before the clamp, because std::clamp would pass NaN through and
    // the test below would not stop it.
    amount = std::clamp(std::isfinite(amount) ? amount : 0.f, 0.f, 1.f);
    if (amount <= 0) return;
    using M = Image::FillMethod;
    if (method == M::Horizontal || method == M::Vertical) {
        const bool horizontal = method == M::Horizontal;
        const bool fromFar = origin == 1;  // right, or top
        // a and b bound the kept part as fractions of the side: amount 0.25 from the far end keeps
        // 0.75 to 1. The UVs are cut by the same fractions, so the picture is cropped and not
        // squeezed.
        float a = fromFar ? 1 - amount : 0, b = fromFar ? 1 : amount;
        Rect r = rect, t = uv;
        if (horizontal) {
            r = Rect(rect.x + rect.width * a, rect.y, rect.width * (b - a), rect.height);
            t = Rect(uv.x + uv.width * a, uv.y, uv.width * (b - a), uv.height);
        } else {
            r = Rect(rect.x, rect.y + rect.height * a, rect.width, rect.height * (b - a));
            t = Rect(uv.x, uv.y + uv.height * a, uv.width, uv.height * (b - a));
        }
        out.AddQuad(r, t);
        return;
    }
    // A full circle covers the entire rectangle, so two triangles do the work of the five a sector
    // would need for its centre, two ends and four corners.
    if (amount >= 1 && method == M::Radial360) {
        out.AddQuad(rect, uv);
        return;
    }
    Vector2 centre;
    float range = 360, clockwiseStart = 0;
    // The mask keeps the index within the four-entry tables below for any origin, negative ones
    // included.
    const int o = origin & 3;
    if (method == M::Radial90) {
        const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom left, top left, top right, bottom right
        centre = corners[o];
        range = 90;
        clockwiseStart = 90.f - 90.f * static_cast<float>(o);
    } else if (method == M::Radial180) {
        const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
        centre = edges[o];
        range = 180;
        clockwiseStart = 180.f - 90.f * static_cast<float>(o);
    } else {
        centre = Vector2(0.5f, 0.5f);
        range = 360;
        // bottom, right, top, left
        clockwiseStart = -90.f + 90.f * static_cast<float>(o);
    }
    // For Radial90 at origin 0 and amount 0.5, clockwise runs from 90 to 45 degrees and
    // counterclockwise from 0 to 45.
    const float sweep = range * amount;
    // Clockwise runs from the far end of the range backwards, so both directions cover the same range.
    const float start = clockwise ? clockwiseStart : clockwiseStart - range;
    const auto unit = Sector(centre, start, clockwise ? -sweep : sweep);
    std::vector<UiVertex> poly;
    poly.reserve(unit.size());
    for (const Vector2& p : unit) poly.push_back({Lerp2(rect, p.x, p.y), Lerp2(uv, p.x, p.y)});
    out.AddFan(poly);
}

void BuildSliced(const Rect& rect, const Rect& uv, Vector4 border, Vector4 uvBorder, bool fillCenter, UiShape& out) {
    // Borders that do not fit shrink together.
    const float bw = border.x + border.z, bh = border.y + border.w;
    // With borders 20 and 40 in a width of 30, k is 0.5 and they become 10 and 20, leaving no
    // middle column. The UV borders keep their size, so the edge art is squeezed and not cropped.
    if (bw > rect.width && bw > 0) {
        const float k = std::max(rect.width, 0.f) / bw;
        border.x *= k;
        border.z *= k;
    }
    if (bh > rect.height && bh > 0) {
        const float k = std::max(rect.height, 0.f) / bh;
        border.y *= k;
        border.w *= k;
    }
    const float xs[4] = {rect.xMin(), rect.xMin() + border.x, rect.xMax() - border.z, rect.xMax()};
    const float ys[4] = {rect.yMin(), rect.yMin() + border.y, rect.yMax() - border.w, rect.yMax()};
    const float us[4] = {uv.xMin(), uv.xMin() + uvBorder.x, uv.xMax() - uvBorder.z, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + uvBorder.y, uv.yMax() - uvBorder.w, uv.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            // Columns or rows without size add nothing; a sprite with only left and right borders
            // yields three quads.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            out.AddQuad(Rect::MinMaxRect(xs[i], ys[j], xs[i + 1], ys[j + 1]), Rect::MinMaxRect(us[i], vs[j], us[i + 1], vs[j + 1]));
        }
}

void BuildTiled(const Rect& rect, const Rect& uv, Vector2 tile, UiShape& out) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // Written as a negated test so that NaN is caught along with zero and negative sizes; the
    // sprite is then stretched once over the rect.
    if (!(tile.x > 0) || !(tile.y > 0)) {
        out.AddQuad(rect, uv);
        return;
    }
    float nx = std::ceil(rect.width / tile.x), ny = std::ceil(rect.height / tile.y);
    // Both sides grow by the same factor, which keeps the tile's aspect. 200 by 200 tiles give k =
    // 3.125 and become 64 by 64.
    if (nx * ny > kMaxTiles) {
        const float k = std::sqrt(nx * ny / kMaxTiles);
        tile = tile * k;
        nx = std::ceil(rect.width / tile.x);
        ny = std::ceil(rect.height / tile.y);
    }
    for (int j = 0; j < static_cast<int>(ny); ++j)
        for (int i = 0; i < static_cast<int>(nx); ++i) {
            const float x0 = rect.x + tile.x * static_cast<float>(i), y0 = rect.y + tile.y * static_cast<float>(j);
            // Tiles at the far edges stop at the rect, and their UVs shrink by the same share. At
            // width 100 and tile 40, the third tile runs from 80 to 100 and shows the left half of
            // the sprite.
            const float x1 = std::min(x0 + tile.x, rect.xMax()), y1 = std::min(y0 + tile.y, rect.yMax());
            const float fu = (x1 - x0) / tile.x, fv = (y1 - y0) / tile.y;
            out.AddQuad(Rect::MinMaxRect(x0, y0, x1, y1), Rect(uv.x, uv.y, uv.width * fu, uv.height * fv));
        }
}

void BuildImage(const Image& image, const Rect& rect, UiShape& out) {
    const Sprite* sprite = image.activeSprite().get();
    const Rect uv = SpriteUv(sprite);
    Rect r = rect;
    using T = Image::Type;
    const bool hasBorder = sprite && (sprite->border().x > 0 || sprite->border().y > 0 || sprite->border().z > 0 ||
                                      sprite->border().w > 0);
    // A sliced image whose sprite has no border falls through to the plain quad at the end, and
    // preserveAspect does not apply to it.
    if (image.type == T::Sliced && sprite && hasBorder) {
        const float ppu = image.pixelsPerUnit() > 0 ? image.pixelsPerUnit() : 1.f;
        const Vector4 b = sprite->border();
        const float tw = static_cast<float>(sprite->texture() ? sprite->texture()->width() : 1);
        const float th = static_cast<float>(sprite->texture() ? sprite->texture()->height() : 1);
        // The same border is given in two units: 16 pixels at 2 pixels per unit on a 64 pixel
        // texture is 8 rect units and 0.25 in UV.
        BuildSliced(r, uv, Vector4(b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu),
                    Vector4(b.x / std::max(tw, 1.f), b.y / std::max(th, 1.f), b.z / std::max(tw, 1.f), b.w / std::max(th, 1.f)),
                    image.fillCenter, out);
        return;
    }
    if (image.type == T::Tiled && sprite) {
        const float ppu = image.pixelsPerUnit() > 0 ? image.pixelsPerUnit() : 1.f;
        BuildTiled(r, uv, Vector2(sprite->rect().width / ppu, sprite->rect().height / ppu), out);
        return;
    }
    if (image.preserveAspect && sprite && (image.type == T::Simple || image.type == T::Filled)) {
        const auto* rt = image.rectTransform();
        r = PreserveAspect(r, rt ? rt->pivot() : Vector2(0.5f, 0.5f), *sprite);
    }
    if (image.type == T::Filled) {
        BuildFilled(r, uv, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(), out);
        return;
    }
    out.AddQuad(r, uv);
}

}  // namespace platform::render
