#!/usr/bin/env python3
"""Draws the language flags as small PNGs from simple geometric shapes (standard library only).

    tools/flags/make_flags.py

Writes, for every language of tools/content/packs.json:
  content/StreamingAssets/Lang/Flag/<code>.png   120 x 80, the flag buttons of the language panel
  content/StreamingAssets/icon_lang/<code>.png    60 x 40, the local data manager's icons
Every picture is drawn here from stripes, discs, triangles and stars; each pixel is the average
of 4 x 4 samples, so edges are smooth and the output is the same on every run.
"""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
STREAMING = os.path.join(ROOT, "content", "StreamingAssets")
SAMPLES = 4

WHITE = (255, 255, 255)
RED = (200, 16, 46)
BLUE = (1, 33, 105)
GREEN = (0, 122, 61)
BLACK = (0, 0, 0)
YELLOW = (255, 222, 0)
GOLD = (255, 196, 0)


def png(width, height, rgb_rows):
    raw = bytearray()
    for row in rgb_rows:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def render(colour_at, width, height):
    """colour_at(u, v) with u, v in [0, 1) from the top left; returns rows of RGB tuples."""
    rows = []
    n = SAMPLES * SAMPLES
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((x + (sx + 0.5) / SAMPLES) / width, (y + (sy + 0.5) / SAMPLES) / height)
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            row.append(tuple((a + n // 2) // n for a in acc))
        rows.append(row)
    return rows


# ---- shapes (coordinates in flag units: x across 0..3, y down 0..2) -----------------------------

def inside_polygon(px, py, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def star(cx, cy, outer, turn=0.0):
    inner = outer * 0.382
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.pi * 2 * k / 10 - math.pi / 2 + turn
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, count, start):
    return [(cx + r * math.cos(start + math.pi * 2 * k / count), cy + r * math.sin(start + math.pi * 2 * k / count))
            for k in range(count)]


def near_line(px, py, x0, y0, x1, y1, half):
    dx, dy = x1 - x0, y1 - y0
    t = ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    qx, qy = x0 + t * dx, y0 + t * dy
    return (px - qx) ** 2 + (py - qy) ** 2 <= half * half


# ---- the flags ------------------------------------------------------------------------------

def eng(u, v):
    x, y = u * 3, v * 2
    on_diag = near_line(x, y, 0, 0, 3, 2, 0.2) or near_line(x, y, 0, 2, 3, 0, 0.2)
    on_diag_red = near_line(x, y, 0, 0, 3, 2, 0.07) or near_line(x, y, 0, 2, 3, 0, 0.07)
    if abs(x - 1.5) < 0.14 or abs(y - 1) < 0.14:
        return RED
    if abs(x - 1.5) < 0.27 or abs(y - 1) < 0.27:
        return WHITE
    if on_diag_red:
        return RED
    if on_diag:
        return WHITE
    return BLUE


def jpn(u, v):
    x, y = u * 3, v * 2
    return RED if (x - 1.5) ** 2 + (y - 1) ** 2 <= 0.6 ** 2 else WHITE


def ind(u, v):
    return RED if v < 0.5 else WHITE


def ara(u, v):
    # Green, white and black bands with a red triangle at the hoist.
    x, y = u * 3, v * 2
    if inside_polygon(x, y, [(0, 0), (1.0, 1.0), (0, 2)]):
        return RED
    return GREEN if v < 1 / 3 else (WHITE if v < 2 / 3 else BLACK)


def per(u, v):
    return GREEN if v < 1 / 3 else (WHITE if v < 2 / 3 else RED)


def heb(u, v):
    x, y = u * 3, v * 2
    blue = (0, 56, 184)
    if 0.2 < y < 0.5 or 1.5 < y < 1.8:
        return blue
    # Two interlaced triangles drawn as outlines.
    cx, cy, r, w = 1.5, 1.0, 0.48, 0.09
    up = regular(cx, cy, r, 3, -math.pi / 2)
    down = regular(cx, cy, r, 3, math.pi / 2)
    up_in = regular(cx, cy, r - 2 * w, 3, -math.pi / 2)
    down_in = regular(cx, cy, r - 2 * w, 3, math.pi / 2)
    if (inside_polygon(x, y, up) and not inside_polygon(x, y, up_in)) or \
       (inside_polygon(x, y, down) and not inside_polygon(x, y, down_in)):
        return blue
    return WHITE


def spa(u, v):
    return GOLD if 0.25 <= v < 0.75 else RED


def fra(u, v):
    return BLUE if u < 1 / 3 else (WHITE if u < 2 / 3 else RED)


def zho(u, v):
    x, y = u * 30, v * 20
    if inside_polygon(x, y, star(5, 5, 3)):
        return YELLOW
    for sx, sy in ((10, 2), (12, 4), (12, 7), (10, 9)):
        turn = math.atan2(5 - sy, 5 - sx) + math.pi / 2
        if inside_polygon(x, y, star(sx, sy, 1, turn)):
            return YELLOW
    return (222, 41, 16)


FLAGS = {"eng": eng, "jpn": jpn, "ind": ind, "ara": ara, "per": per, "heb": heb, "spa": spa, "fra": fra, "zho": zho}
SIZES = {os.path.join("Lang", "Flag"): (120, 80), "icon_lang": (60, 40)}


def main():
    with open(os.path.join(ROOT, "tools", "content", "packs.json"), encoding="utf-8") as f:
        codes = json.load(f)["languages"]
    missing = [c for c in codes if c not in FLAGS]
    if missing:
        print("make_flags: no design for %s" % ", ".join(missing), file=sys.stderr)
        return 1
    written = 0
    for folder, (w, h) in sorted(SIZES.items()):
        out = os.path.join(STREAMING, folder)
        os.makedirs(out, exist_ok=True)
        for code in codes:
            data = png(w, h, render(FLAGS[code], w, h))
            path = os.path.join(out, code + ".png")
            old = open(path, "rb").read() if os.path.exists(path) else None
            if old != data:
                with open(path + ".tmp", "wb") as f:
                    f.write(data)
                os.replace(path + ".tmp", path)
                written += 1
    print("%d flags, %d written" % (len(codes) * len(SIZES), written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
