#!/usr/bin/env python3
"""Draws Slowshot's icon as a PNG: a bullet and its trail streaking through an enemy's head,
outlined as a target, on the game's warm sky.

    python3 tools/icon/draw-icon.py --size N [--maskable] OUT.png

Every shape is a signed distance field, so each pixel's coverage comes out anti-aliased at any
size without supersampling. The plain icon is a rounded square on a transparent ground; the
maskable one fills the whole square and keeps the emblem inside the central circle that every
launcher's mask leaves visible. Python's standard library only (zlib and struct write the PNG),
so any build machine and the desktop install can draw it.
"""

import argparse
import math
import struct
import sys
import zlib

# The game's colours (the look of the levels and the interface).
SKY_TOP = (0x5B, 0xB8, 0xF5)
SKY_HORIZON = (0xFF, 0xE2, 0xB0)
ENEMY_SUIT = (0x2B, 0x2B, 0x33)
ENEMY_ACCENT = (0xE0, 0x41, 0x3A)
TARGET_OUTLINE = (0xFF, 0xE1, 0x4D)
BULLET_GLOW = (0xFF, 0xC8, 0x3D)
WHITE = (0xFF, 0xFF, 0xFF)

# Where the emblem sits, in a unit square (y down). A maskable icon's safe zone is the circle of
# 40% radius about the centre; the emblem is shrunk into it.
HEAD_CENTRE = (0.54, 0.50)
HEAD_RADIUS = 0.21
OUTLINE_WIDTH = 0.035
BAND_TOP, BAND_BOTTOM = 0.42, 0.49
TRAIL_START = (0.10, 0.86)
TRAIL_END = (0.80, 0.26)
TRAIL_WIDTH_START, TRAIL_WIDTH_END = 0.008, 0.05
BULLET_LENGTH, BULLET_RADIUS = 0.10, 0.035
CORNER_RADIUS = 0.22
MASKABLE_SCALE = 0.78


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def coverage(distance, pixel):
    """How much of a pixel a shape covers, from its signed distance (negative inside)."""
    return clamp01(0.5 - distance / pixel)


def circle(p, centre, radius):
    return math.hypot(p[0] - centre[0], p[1] - centre[1]) - radius


def rounded_square(p, half, radius):
    qx = abs(p[0] - 0.5) - half + radius
    qy = abs(p[1] - 0.5) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment_param(p, a, b):
    """Where p projects onto the segment a-b, from 0 at a to 1 at b, and its distance to it."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = clamp01(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy))
    return t, math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def over(dst, colour, alpha):
    """Composites a straight colour with alpha over a premultiplied pixel."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    k = 1.0 - alpha
    return (colour[0] * alpha + r * k, colour[1] * alpha + g * k, colour[2] * alpha + b * k, alpha + a * k)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(x, y, size, maskable):
    """The premultiplied colour of the pixel whose centre is (x, y) in a unit square."""
    pixel = 1.0 / size
    ground = 1.0 if maskable else coverage(rounded_square((x, y), 0.5, CORNER_RADIUS), pixel)
    if ground <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    colour = (0.0, 0.0, 0.0, 0.0)
    colour = over(colour, mix(SKY_TOP, SKY_HORIZON, clamp01(y * 1.1)), ground)

    # The emblem's own coordinates: shrunk about the centre for a maskable icon.
    scale = MASKABLE_SCALE if maskable else 1.0
    p = ((x - 0.5) / scale + 0.5, (y - 0.5) / scale + 0.5)
    px = pixel / scale

    head = circle(p, HEAD_CENTRE, HEAD_RADIUS)
    colour = over(colour, TARGET_OUTLINE, coverage(head - OUTLINE_WIDTH, px))
    colour = over(colour, ENEMY_SUIT, coverage(head, px))
    band = max(BAND_TOP - p[1], p[1] - BAND_BOTTOM, head)
    colour = over(colour, ENEMY_ACCENT, coverage(band, px))
    # A soft light on the head's upper left, as the sun from behind-left lights the levels.
    shine = circle(p, (HEAD_CENTRE[0] - 0.08, HEAD_CENTRE[1] - 0.10), 0.05)
    colour = over(colour, WHITE, 0.25 * coverage(max(shine, head), px))

    # The trail widens and brightens towards the bullet.
    t, d = segment_param(p, TRAIL_START, TRAIL_END)
    width = TRAIL_WIDTH_START + (TRAIL_WIDTH_END - TRAIL_WIDTH_START) * t
    colour = over(colour, WHITE, (0.35 + 0.65 * t) * coverage(d - width, px))

    # The bullet: a capsule along the trail's direction, a warm glow about a white core.
    dx, dy = TRAIL_END[0] - TRAIL_START[0], TRAIL_END[1] - TRAIL_START[1]
    n = math.hypot(dx, dy)
    tip = (TRAIL_END[0] + dx / n * BULLET_LENGTH * 0.5, TRAIL_END[1] + dy / n * BULLET_LENGTH * 0.5)
    tail = (TRAIL_END[0] - dx / n * BULLET_LENGTH * 0.5, TRAIL_END[1] - dy / n * BULLET_LENGTH * 0.5)
    _, d = segment_param(p, tail, tip)
    colour = over(colour, BULLET_GLOW, 0.6 * coverage(d - BULLET_RADIUS * 1.8, px * 6))
    colour = over(colour, TARGET_OUTLINE, coverage(d - BULLET_RADIUS, px))
    colour = over(colour, WHITE, coverage(d - BULLET_RADIUS * 0.55, px))
    return colour


def draw(size, maskable):
    """The icon's rows of straight RGBA bytes."""
    rows = []
    for j in range(size):
        y = (j + 0.5) / size
        row = bytearray()
        for i in range(size):
            r, g, b, a = shade((i + 0.5) / size, y, size, maskable)
            if a > 0.0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    parser = argparse.ArgumentParser(description="Draws Slowshot's icon as a PNG.")
    parser.add_argument("--size", type=int, required=True, help="width and height in pixels (16 to 2048)")
    parser.add_argument("--maskable", action="store_true", help="full bleed, emblem inside the mask's safe zone")
    parser.add_argument("out", help="the PNG file to write")
    args = parser.parse_args(argv)
    if not 16 <= args.size <= 2048:
        parser.error(f"--size must be between 16 and 2048, not {args.size}")
    data = png(draw(args.size, args.maskable), args.size)
    try:
        with open(args.out, "wb") as f:
            f.write(data)
    except OSError as e:
        print(f"draw-icon: cannot write {args.out}: {e.strerror}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
