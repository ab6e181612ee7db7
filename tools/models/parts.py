"""Shapes the models are made of: lofted tubes along a curve, ellipsoids, cones, thin blades and
double-sided membranes, each with colours and joint weights per vertex."""
import math

from geom import (add, catmull_list, clamp, cross, dot, frame_for, length, lerp3, mul, norm, sub,
                  superellipse)


def _ring_centres(points, rings):
    n = len(points)
    out = []
    for k in range(rings):
        u = (n - 1) * k / (rings - 1)
        out.append((u, catmull_list(points, u)))
    return out


def tube(mb, points, radii, weights_fn, color_fn, segs=16, rings=None, exponent=2.0, ref=(1.0, 0.0, 0.0),
         cap_start=True, cap_end=True, twist=0.0):
    """Lofts a closed tube through `points` (Catmull-Rom); radii per point are (w, h_top, h_bottom).
    weights_fn(u) and color_fn(p, outward, u) take the curve parameter u in [0, len(points) - 1]."""
    n = len(points)
    if rings is None:
        rings = max(4, (n - 1) * 4 + 1)
    mark = mb.begin()
    centres = _ring_centres(points, rings)
    ring_idx = []
    tangents = []
    for k, (u, c) in enumerate(centres):
        a = centres[max(k - 1, 0)][1]
        b = centres[min(k + 1, rings - 1)][1]
        tangents.append(norm(sub(b, a)))
    for k, (u, c) in enumerate(centres):
        w, ht, hb = catmull_list(radii, u)
        w, ht, hb = max(w, 1e-5), max(ht, 1e-5), max(hb, 1e-5)
        side, up = frame_for(tangents[k], ref)
        ws = weights_fn(u)
        idx = []
        for s in range(segs):
            ang = 2 * math.pi * s / segs + twist
            x, y = superellipse(ang, w, ht, hb, exponent)
            p = add(c, add(mul(side, x), mul(up, y)))
            outward = norm(add(mul(side, x / w), mul(up, y / (ht if y >= 0 else hb))))
            idx.append(mb.vertex(p, color_fn(p, outward, u), ws))
        ring_idx.append(idx)
    for k in range(rings - 1):
        r0, r1 = ring_idx[k], ring_idx[k + 1]
        for s in range(segs):
            a, b = r0[s], r0[(s + 1) % segs]
            c, d = r1[s], r1[(s + 1) % segs]
            mb.tri.append((a, c, b))
            mb.tri.append((b, c, d))
    for end, first in ((cap_start, True), (cap_end, False)):
        if not end:
            continue
        k = 0 if first else rings - 1
        u, c = centres[k]
        w, ht, hb = catmull_list(radii, u)
        t = tangents[k]
        tip = add(c, mul(t, (-1 if first else 1) * 0.5 * max(1e-5, min(w, (ht + hb) * 0.5))))
        ci = mb.vertex(tip, color_fn(tip, mul(t, -1 if first else 1), u), weights_fn(u))
        r = ring_idx[k]
        for s in range(segs):
            a, b = r[s], r[(s + 1) % segs]
            mb.tri.append((ci, a, b) if first else (ci, b, a))
    _orient(mb, mark, centres[len(centres) // 2][1])
    mb.smooth(mark)


def _orient(mb, mark, inside):
    """Turns the new triangles round if they face inwards (seen from a point inside)."""
    v0, t0 = mark
    score = 0.0
    for (a, b, c) in mb.tri[t0:]:
        n = cross(sub(mb.pos[b], mb.pos[a]), sub(mb.pos[c], mb.pos[a]))
        score += dot(n, sub(mb.pos[a], inside))
    if score < 0:
        for i in range(t0, len(mb.tri)):
            a, b, c = mb.tri[i]
            mb.tri[i] = (a, c, b)


def ellipsoid(mb, centre, radii, weights, color_fn, segs=12, stacks=8, axes=None):
    """An ellipsoid; `axes` (x, y, z unit vectors) turns it."""
    ax = axes or ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
    mark = mb.begin()
    top = None
    rows = []
    for i in range(stacks + 1):
        phi = math.pi * i / stacks
        row = []
        for j in range(segs if 0 < i < stacks else 1):
            th = 2 * math.pi * j / segs
            d = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
            off = add(add(mul(ax[0], d[0] * radii[0]), mul(ax[1], d[1] * radii[1])), mul(ax[2], d[2] * radii[2]))
            p = add(centre, off)
            outward = norm(add(add(mul(ax[0], d[0] / radii[0]), mul(ax[1], d[1] / radii[1])), mul(ax[2], d[2] / radii[2])))
            row.append(mb.vertex(p, color_fn(p, outward, 0.0), weights))
        rows.append(row)
    del top
    for i in range(stacks):
        a_row, b_row = rows[i], rows[i + 1]
        for j in range(segs):
            if len(a_row) == 1:
                mb.tri.append((a_row[0], b_row[(j + 1) % segs], b_row[j]))
            elif len(b_row) == 1:
                mb.tri.append((a_row[j], a_row[(j + 1) % segs], b_row[0]))
            else:
                a, b = a_row[j], a_row[(j + 1) % segs]
                c, d = b_row[j], b_row[(j + 1) % segs]
                mb.tri.append((a, b, c))
                mb.tri.append((b, d, c))
    _orient(mb, mark, centre)
    mb.smooth(mark)


def cone(mb, base, tip, radius, weights, color_fn, segs=8, bend=None, rings=4, flat=1.0):
    """A horn or spike from `base` to `tip`, optionally curved towards `bend` (a point)."""
    pts = [base, lerp3(base, tip, 0.5) if bend is None else bend, tip]
    radii = [(radius, radius * flat, radius * flat), (radius * 0.55, radius * 0.55 * flat, radius * 0.55 * flat),
             (radius * 0.04, radius * 0.04, radius * 0.04)]
    ref = norm(cross(sub(tip, base), (0.0, 1.0, 0.0)))
    if length(cross(sub(tip, base), (0.0, 1.0, 0.0))) < 1e-9:
        ref = (1.0, 0.0, 0.0)
    tube(mb, pts, radii, lambda u: weights, color_fn, segs=segs, rings=rings * 2 + 1, ref=ref, cap_start=True,
         cap_end=False)


def blade(mb, outline_bottom, outline_top, thickness, weights_fn, color_fn, side=(1.0, 0.0, 0.0)):
    """A thin closed plate between two polylines (bottom and top edge, same length): plates, sails,
    crests, frills. `side` is the plate's thickness direction; weights_fn(i) per column."""
    mark = mb.begin()
    n = len(outline_bottom)
    half = mul(norm(side), thickness * 0.5)
    cols = []
    for i in range(n):
        b, t = outline_bottom[i], outline_top[i]
        mid = lerp3(b, t, 0.5)
        ws = weights_fn(i)
        col = [mb.vertex(b, color_fn(b, (0, -1, 0), i), ws),
               mb.vertex(add(mid, half), color_fn(mid, side, i), ws),
               mb.vertex(t, color_fn(t, (0, 1, 0), i), ws),
               mb.vertex(sub(mid, half), color_fn(mid, mul(side, -1), i), ws)]
        cols.append(col)
    for i in range(n - 1):
        a, b = cols[i], cols[i + 1]
        for k in range(4):
            k2 = (k + 1) % 4
            mb.tri.append((a[k], b[k], a[k2]))
            mb.tri.append((a[k2], b[k], b[k2]))
    # close both ends
    for c, flip in ((cols[0], False), (cols[-1], True)):
        t1, t2 = (c[0], c[1], c[2]), (c[0], c[2], c[3])
        for t in (t1, t2):
            mb.tri.append((t[0], t[2], t[1]) if flip else t)
    # outward: test against the centre line
    centre = lerp3(lerp3(outline_bottom[0], outline_top[0], 0.5), lerp3(outline_bottom[-1], outline_top[-1], 0.5), 0.5)
    _orient_blade(mb, mark, cols, centre)
    mb.smooth(mark)


def _orient_blade(mb, mark, cols, centre):
    v0, t0 = mark
    score = 0.0
    for (a, b, c) in mb.tri[t0:]:
        n = cross(sub(mb.pos[b], mb.pos[a]), sub(mb.pos[c], mb.pos[a]))
        m = mul(add(add(mb.pos[a], mb.pos[b]), mb.pos[c]), 1.0 / 3)
        score += dot(n, sub(m, centre))
    if score < 0:
        for i in range(t0, len(mb.tri)):
            a, b, c = mb.tri[i]
            mb.tri[i] = (a, c, b)


def membrane(mb, edge_a, edge_b, weights_a, weights_b, color_fn, thickness, steps=4):
    """A double-sided sheet between two polylines of equal length (wings, feather vanes); each side
    has its own vertices and normals. weights_a/b(i) are the weights along each edge."""
    n = len(edge_a)
    for sign in (1.0, -1.0):
        mark = mb.begin()
        grid = []
        for i in range(n):
            row = []
            for k in range(steps + 1):
                t = k / steps
                p = lerp3(edge_a[i], edge_b[i], t)
                wa, wb = weights_a(i), weights_b(i)
                ws = _blend(wa, wb, t)
                row.append((p, ws, t))
            grid.append(row)
        # normal of the sheet at each vertex from neighbours
        idx = []
        for i in range(n):
            r = []
            for k in range(steps + 1):
                p, ws, t = grid[i][k]
                di = sub(grid[min(i + 1, n - 1)][k][0], grid[max(i - 1, 0)][k][0])
                dk = sub(grid[i][min(k + 1, steps)][0], grid[i][max(k - 1, 0)][0])
                nn = norm(cross(di, dk))
                if nn[1] < 0:
                    nn = mul(nn, -1)
                nn = mul(nn, sign)
                pp = add(p, mul(nn, thickness * 0.5))
                vi = mb.vertex(pp, color_fn(pp, nn, t), ws)
                mb.set_normal(vi, nn)
                r.append(vi)
            idx.append(r)
        for i in range(n - 1):
            for k in range(steps):
                a, b, c, d = idx[i][k], idx[i + 1][k], idx[i][k + 1], idx[i + 1][k + 1]
                n1 = cross(sub(mb.pos[b], mb.pos[a]), sub(mb.pos[c], mb.pos[a]))
                want = mb.nrm[a]
                if dot(n1, want) >= 0:
                    mb.tri.append((a, b, c))
                    mb.tri.append((b, d, c))
                else:
                    mb.tri.append((a, c, b))
                    mb.tri.append((b, c, d))
        del mark


def _blend(wa, wb, t):
    acc = {}
    for j, w in wa:
        acc[j] = acc.get(j, 0.0) + w * (1 - t)
    for j, w in wb:
        acc[j] = acc.get(j, 0.0) + w * t
    return [(j, w) for j, w in acc.items() if w > 1e-4]


def chain_weights(owners, u, delta=0.5):
    """Weights for curve parameter u when segment i (u in [i, i+1]) belongs to joint owners[i]:
    the share of the window [u - delta, u + delta] each owner covers (smooth bends at joints)."""
    n = len(owners)
    lo, hi = u - delta, u + delta
    acc = {}
    for i in range(n):
        a, b = max(lo, i if i > 0 else -1e9), min(hi, i + 1 if i < n - 1 else 1e9)
        if b > a:
            acc[owners[i]] = acc.get(owners[i], 0.0) + (b - a)
    return [(j, w) for j, w in acc.items()]


def clampu(u, n):
    return clamp(u, 0.0, n - 1.0)
