#!/usr/bin/env python3
"""Draws the start-up logos as white shapes on transparent PNGs (standard library only).

The splash paints each logo black with the fade's alpha, so only the shape (the alpha) matters.
Run from anywhere: writes content/Resources/Splash/studio.png and app.png.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "Resources", "Splash")
SAMPLES = 4  # per axis, for smooth edges

# 5x7 capitals for the word marks.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    " ": ["00000"] * 7,
}


def png(width, height, alpha_at):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            a = alpha_at(x, height - 1 - y)  # shapes are drawn with y up
            rows += bytes((255, 255, 255, a))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def coverage(inside, x, y):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                hits += 1
    return round(255 * hits / (SAMPLES * SAMPLES))


def text_shape(word, left, bottom, cell):
    """Inside-test for a word in the 5x7 font, each font pixel `cell` units wide."""
    glyphs = [FONT[c] for c in word]
    advance = 6 * cell
    def inside(px, py):
        i = int((px - left) // advance)
        if px < left or i >= len(glyphs):
            return False
        gx = int((px - left - i * advance) // cell)
        gy = int((py - bottom) // cell)
        if gx > 4 or gy < 0 or gy > 6:
            return False
        return glyphs[i][6 - gy][gx] == "1"
    return inside


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    def inside(px, py):
        dx, dy = px - cx, py - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1
    return inside


def studio():
    w, h = 512, 256
    # A bird in a ring: two swept wings meeting at the body, above the word mark.
    ring_outer = ellipse(256, 160, 80, 80)
    ring_inner = ellipse(256, 160, 68, 68)
    def wing(px, py, side):
        # A curved blade from the body out to a tip.
        t = (px - 256) * side / 60.0
        if t < 0 or t > 1:
            return False
        centre = 160 + 26 * t - 30 * t * t
        half = 10 * (1 - t) + 1.5
        return abs(py - centre) <= half
    body = ellipse(256, 150, 9, 26)
    word = text_shape("KESTREL", 256 - (7 * 6 * 7 - 7) / 2, 24, 7)
    def inside(px, py):
        in_ring = ring_outer(px, py) and not ring_inner(px, py)
        return in_ring or body(px, py) or wing(px, py, 1) or wing(px, py, -1) or word(px, py)
    return w, h, inside


def app():
    w, h = 512, 256
    # A three-toed footprint beside the word mark.
    parts = [
        ellipse(130, 100, 42, 50),
        ellipse(88, 168, 16, 40, math.radians(25)),
        ellipse(130, 190, 16, 44),
        ellipse(172, 168, 16, 40, math.radians(-25)),
    ]
    word1 = text_shape("DINO", 230, 140, 9)
    word2 = text_shape("CARDS", 230, 60, 9)
    def inside(px, py):
        return any(p(px, py) for p in parts) or word1(px, py) or word2(px, py)
    return w, h, inside


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("studio", studio), ("app", app)):
        w, h, inside = make()
        data = png(w, h, lambda x, y: coverage(inside, x, y))
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(data)
        print("wrote", os.path.join(OUT, name + ".png"), len(data), "bytes")


if __name__ == "__main__":
    main()
