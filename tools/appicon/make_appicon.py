#!/usr/bin/env python3
"""Draws the app's icon, a long-necked dinosaur on a green tile, as PNGs for the desktop's
hicolor theme (standard library only). Writes packaging/icons/hicolor/<n>x<n>/apps/kestrel.png.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis, for smooth edges
TILE = (46, 125, 50)
FIGURE = (255, 248, 225)


def inside_tile(x, y):
    # A rounded square filling the icon, corner radius 0.2.
    r = 0.2
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(x, y, cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = x - cx, y - cy
    u, v = dx * c + dy * s, -dx * s + dy * c
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1


def inside_figure(x, y):
    """A sauropod in profile facing right, y up, in the unit square."""
    body = ellipse(x, y, 0.45, 0.40, 0.22, 0.13)
    neck = ellipse(x, y, 0.64, 0.60, 0.05, 0.20, -0.5)
    head = ellipse(x, y, 0.75, 0.77, 0.08, 0.045, 0.15)
    tail = ellipse(x, y, 0.22, 0.36, 0.16, 0.035, 0.45)
    legs = any(abs(x - lx) <= 0.035 and 0.16 <= y <= 0.36 for lx in (0.32, 0.40, 0.52, 0.60))
    return body or neck or head or tail or legs


def pixel(size, px, py):
    tile = figure = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = 1 - (py + (sy + 0.5) / SAMPLES) / size
            if inside_tile(x, y):
                tile += 1
                if inside_figure(x, y):
                    figure += 1
    n = SAMPLES * SAMPLES
    if tile == 0:
        return (0, 0, 0, 0)
    f = figure / tile
    rgb = tuple(round(TILE[i] * (1 - f) + FIGURE[i] * f) for i in range(3))
    return rgb + (round(255 * tile / n),)


def png(size):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows += bytes(pixel(size, x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def main():
    for size in SIZES:
        folder = os.path.join(ROOT, "packaging", "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "kestrel.png"), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
