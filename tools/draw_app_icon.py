#!/usr/bin/env python3
"""Draws ui/images/app-icon.png, the hub's window icon: a rounded square with a vertical
orange-to-pink gradient carrying a dark, rounded "T" monogram with a soft shadow.

Pure Python (zlib only), so the icon can be redrawn anywhere the repository is checked out:
    python3 tools/draw_app_icon.py [output.png]
Shapes are signed distance fields, which gives anti-aliased edges without supersampling.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256
SQUARE_INSET = 8.0
SQUARE_RADIUS = 56.0
TOP = (255, 168, 92)      # warm orange
BOTTOM = (255, 92, 150)   # pink
MONOGRAM = (31, 24, 33)
SHADOW_OFFSET = 7.0
SHADOW_SPREAD = 14.0
SHADOW_ALPHA = 0.38

# The monogram: a bar and a stem, both capsules, so every end is round.
STROKE = 17.0
BAR = ((80.0, 86.0), (176.0, 86.0))
STEM = ((128.0, 86.0), (128.0, 178.0))


def rounded_square_distance(x, y):
    half = SIZE / 2 - SQUARE_INSET
    qx = abs(x - SIZE / 2) - (half - SQUARE_RADIUS)
    qy = abs(y - SIZE / 2) - (half - SQUARE_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - SQUARE_RADIUS


def capsule_distance(x, y, segment):
    (ax, ay), (bx, by) = segment
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - STROKE


def monogram_distance(x, y):
    return min(capsule_distance(x, y, BAR), capsule_distance(x, y, STEM))


def coverage(distance):
    """Fraction of a pixel covered by the shape whose edge is `distance` away."""
    return max(0.0, min(1.0, 0.5 - distance))


def smoothstep(edge0, edge1, v):
    t = max(0.0, min(1.0, (v - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def over(dst, src, alpha):
    return tuple(d + (s - d) * alpha for d, s in zip(dst, src))


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    square = coverage(rounded_square_distance(x, y))
    if square <= 0.0:
        return (0, 0, 0, 0)
    t = (y - SQUARE_INSET) / (SIZE - 2 * SQUARE_INSET)
    colour = tuple(a + (b - a) * max(0.0, min(1.0, t)) for a, b in zip(TOP, BOTTOM))
    shadow = 1.0 - smoothstep(-STROKE * 0.3, SHADOW_SPREAD, monogram_distance(x, y - SHADOW_OFFSET))
    colour = over(colour, (70, 20, 40), shadow * SHADOW_ALPHA)
    colour = over(colour, MONOGRAM, coverage(monogram_distance(x, y)))
    return tuple(round(c) for c in colour) + (round(255 * square),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "ui" / "images" / "app-icon.png"
    rows = [[c for px in range(SIZE) for c in pixel(px, py)] for py in range(SIZE)]
    out.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
