#!/usr/bin/env python3
"""Draws a model file as a PNG with a small software renderer, posed at a time of one of its clips,
for looking at the generator's output without the engine.

    tools/models/preview.py content/Resources/Models/triceratops.glb out.png [--clip roar] [--time 1.2]
        [--view side|front|top|three-quarter] [--size 480x320]
"""
import argparse
import json
import math
import struct
import sys
import zlib


def read_glb(path):
    data = open(path, "rb").read()
    magic, version, total = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        raise ValueError("not a glb")
    jl, _ = struct.unpack_from("<I4s", data, 12)
    js = json.loads(data[20:20 + jl])
    bl, _ = struct.unpack_from("<I4s", data, 20 + jl)
    return js, data[28 + jl:28 + jl + bl]


def accessor(js, binary, i):
    a = js["accessors"][i]
    v = js["bufferViews"][a["bufferView"]]
    n = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[a["type"]]
    fmt = {5126: "f", 5121: "B", 5123: "H", 5125: "I"}[a["componentType"]]
    flat = struct.unpack_from("<%d%s" % (a["count"] * n, fmt), binary, v.get("byteOffset", 0))
    if a.get("normalized"):
        flat = [x / 255.0 for x in flat]
    return [tuple(flat[k * n:(k + 1) * n]) for k in range(a["count"])] if n > 1 else list(flat)


def qmat(q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def sample(times, values, t):
    if t <= times[0]:
        return values[0]
    for k in range(len(times) - 1):
        if t <= times[k + 1]:
            f = (t - times[k]) / (times[k + 1] - times[k])
            a, b = values[k], values[k + 1]
            r = tuple(a[c] + (b[c] - a[c]) * f for c in range(len(a)))
            if len(r) == 4:
                n = math.sqrt(sum(c * c for c in r))
                r = tuple(c / n for c in r)
            return r
    return values[-1]


def pose(js, binary, clip, t):
    nodes = js["nodes"]
    local = {i: (tuple(n.get("translation", (0, 0, 0))), tuple(n.get("rotation", (0, 0, 0, 1)))) for i, n in enumerate(nodes)}
    if clip:
        anim = next((a for a in js.get("animations", []) if a["name"] == clip), None)
        if anim is None:
            raise ValueError("no clip " + clip)
        for ch in anim["channels"]:
            s = anim["samplers"][ch["sampler"]]
            ti, vo = accessor(js, binary, s["input"]), accessor(js, binary, s["output"])
            v = sample(ti, vo, t)
            tr, ro = local[ch["target"]["node"]]
            if ch["target"]["path"] == "rotation":
                local[ch["target"]["node"]] = (tr, v)
            else:
                local[ch["target"]["node"]] = (v, ro)
    world = {}

    def walk(i, pm, pt):
        tr, ro = local[i]
        m = qmat(ro)
        wm = [[sum(pm[r][k] * m[k][c] for k in range(3)) for c in range(3)] for r in range(3)]
        wt = tuple(pt[r] + sum(pm[r][k] * tr[k] for k in range(3)) for r in range(3))
        world[i] = (wm, wt)
        for c in nodes[i].get("children", []):
            walk(c, wm, wt)
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    for r in js["scenes"][0]["nodes"]:
        walk(r, ident, (0, 0, 0))
    return world


def render(path, out, clip=None, t=0.0, view="three-quarter", size=(480, 320)):
    js, binary = read_glb(path)
    world = pose(js, binary, clip, t)
    tris = []
    for ni, n in enumerate(js["nodes"]):
        if "mesh" not in n:
            continue
        prim = js["meshes"][n["mesh"]]["primitives"][0]
        at = prim["attributes"]
        P = accessor(js, binary, at["POSITION"])
        N = accessor(js, binary, at["NORMAL"])
        C = accessor(js, binary, at["COLOR_0"]) if "COLOR_0" in at else [(0.8, 0.8, 0.8, 1)] * len(P)
        I = accessor(js, binary, prim["indices"])
        if "skin" in n:
            skin = js["skins"][n["skin"]]
            J = accessor(js, binary, at["JOINTS_0"])
            W = accessor(js, binary, at["WEIGHTS_0"])
            ibm = accessor(js, binary, skin["inverseBindMatrices"])
            mats = []
            for k, jn in enumerate(skin["joints"]):
                wm, wt = world[jn]
                # inverse bind is a pure translation here
                b = ibm[k]
                off = (b[12], b[13], b[14])
                mats.append((wm, tuple(wt[r] + sum(wm[r][c] * off[c] for c in range(3)) for r in range(3))))
            PP, NN = [], []
            for v in range(len(P)):
                p = [0.0, 0.0, 0.0]
                nn = [0.0, 0.0, 0.0]
                for k in range(4):
                    w = W[v][k]
                    if w <= 0:
                        continue
                    m, tt = mats[J[v][k]]
                    for r in range(3):
                        p[r] += w * (sum(m[r][c] * P[v][c] for c in range(3)) + tt[r])
                        nn[r] += w * sum(m[r][c] * N[v][c] for c in range(3))
                PP.append(p)
                NN.append(nn)
        else:
            PP, NN = P, N
        alpha = js["materials"][prim["material"]].get("alphaMode") == "BLEND"
        base = js["materials"][prim["material"]]["pbrMetallicRoughness"].get("baseColorFactor", [1, 1, 1, 1])
        for k in range(0, len(I), 3):
            a, b, c = I[k], I[k + 1], I[k + 2]
            tris.append(((PP[a], PP[b], PP[c]), (NN[a], NN[b], NN[c]),
                         (C[a], C[b], C[c]), alpha, base))
    # camera: glTF coordinates, the head is at -z
    allp = [p for t_ in tris if not t_[3] for p in t_[0]]
    lo = [min(p[i] for p in allp) for i in range(3)]
    hi = [max(p[i] for p in allp) for i in range(3)]
    ctr = [(lo[i] + hi[i]) / 2 for i in range(3)]
    yaw = {"side": 90.0, "front": 180.0, "top": 90.0, "three-quarter": 225.0, "back": 0.0}[view]
    pitch = 80.0 if view == "top" else 12.0
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    W_, H_ = size

    def cam(p):
        x, y, z = p[0] - ctr[0], p[1] - ctr[1], p[2] - ctr[2]
        x, z = x * cy - z * sy, x * sy + z * cy
        y, z = y * cp - z * sp, y * sp + z * cp
        return x, y, z
    pts = [cam(p) for p in allp]
    ext = max(max(abs(p[0]) for p in pts) / (W_ * 0.45), max(abs(p[1]) for p in pts) / (H_ * 0.45))
    zbuf = [1e30] * (W_ * H_)
    img = bytearray(W_ * H_ * 3)
    for k in range(W_ * H_):
        img[k * 3:k * 3 + 3] = bytes((200, 214, 226)) if k // W_ < H_ * 0.5 else bytes((186, 176, 160))
    light = (0.4, 0.8, 0.45)
    ln = math.sqrt(sum(c * c for c in light))
    light = tuple(c / ln for c in light)
    order = sorted(range(len(tris)), key=lambda i: tris[i][3])
    for ti in order:
        ps, ns, cs, alpha, base = tris[ti]
        sp_ = [cam(p) for p in ps]
        sc = [(W_ / 2 + p[0] / ext, H_ / 2 - p[1] / ext, p[2]) for p in sp_]
        x0, x1 = max(0, int(min(p[0] for p in sc))), min(W_ - 1, int(max(p[0] for p in sc)) + 1)
        y0, y1 = max(0, int(min(p[1] for p in sc))), min(H_ - 1, int(max(p[1] for p in sc)) + 1)
        (ax, ay, az), (bx, by, bz), (qx, qy, qz) = sc
        den = (by - qy) * (ax - qx) + (qx - bx) * (ay - qy)
        if abs(den) < 1e-12:
            continue
        for py in range(y0, y1 + 1):
            for px in range(x0, x1 + 1):
                fx, fy = px + 0.5, py + 0.5
                l0 = ((by - qy) * (fx - qx) + (qx - bx) * (fy - qy)) / den
                l1 = ((qy - ay) * (fx - qx) + (ax - qx) * (fy - qy)) / den
                l2 = 1 - l0 - l1
                if l0 < 0 or l1 < 0 or l2 < 0:
                    continue
                z = l0 * az + l1 * bz + l2 * qz
                o = py * W_ + px
                if alpha:
                    if z > zbuf[o]:
                        continue
                    a = (l0 * cs[0][3] + l1 * cs[1][3] + l2 * cs[2][3]) * base[3]
                    for c in range(3):
                        img[o * 3 + c] = int(img[o * 3 + c] * (1 - a))
                    continue
                if z >= zbuf[o]:
                    continue
                zbuf[o] = z
                n = [l0 * ns[0][c] + l1 * ns[1][c] + l2 * ns[2][c] for c in range(3)]
                nl = math.sqrt(sum(c * c for c in n)) or 1
                d = abs(sum(n[c] * light[c] for c in range(3)) / nl)
                d = sum(n[c] * light[c] for c in range(3)) / nl
                sh = 0.35 + 0.65 * max(0.0, d)
                for c in range(3):
                    col = l0 * cs[0][c] + l1 * cs[1][c] + l2 * cs[2][c]
                    img[o * 3 + c] = max(0, min(255, int(col * sh * 255)))
    if out:
        write_png(out, W_, H_, img)
    return W_, H_, img


def write_png(path, w, h, rgb):
    raw = b"".join(b"\x00" + bytes(rgb[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def sheet(out, models, views, clip=None, t=0.0, size=(320, 200)):
    """Tiles the views of several models: one row per model."""
    W_, H_ = size
    cols = len(views)
    rows = []
    for m in models:
        row = [render(m, None, clip, t, v, size)[2] for v in views]
        rows.append(row)
    img = bytearray()
    for row in rows:
        for y in range(H_):
            for r in row:
                img += r[y * W_ * 3:(y + 1) * W_ * 3]
    write_png(out, W_ * cols, H_ * len(rows), img)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--sheet":
        ap = argparse.ArgumentParser()
        ap.add_argument("--sheet", dest="out")
        ap.add_argument("models", nargs="+")
        ap.add_argument("--clip")
        ap.add_argument("--time", type=float, default=0.0)
        ap.add_argument("--views", default="side,three-quarter")
        a = ap.parse_args()
        sheet(a.out, a.models, a.views.split(","), a.clip, a.time)
        return
    ap = argparse.ArgumentParser()
    ap.add_argument("model")
    ap.add_argument("out")
    ap.add_argument("--clip")
    ap.add_argument("--time", type=float, default=0.0)
    ap.add_argument("--view", default="three-quarter")
    ap.add_argument("--size", default="480x320")
    a = ap.parse_args()
    w, h = (int(x) for x in a.size.split("x"))
    render(a.model, a.out, a.clip, a.time, a.view, (w, h))


if __name__ == "__main__":
    main()
