"""The icon drawer writes PNGs a browser and a desktop accept: the right size, a transparent
ground around the plain icon's rounded square, a full bleed for the maskable one, the emblem
inside the mask's safe zone, and soft (anti-aliased) edges.

    python3 -m unittest discover -s tools/icon
"""

import importlib.util
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DRAWER = os.path.join(HERE, "draw-icon.py")


def read_png(path):
    """(width, height, rows of RGBA tuples) of a PNG as draw-icon.py writes it (RGBA, filter 0)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF, f"bad CRC on {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type = header[:4]
    assert (depth, colour_type) == (8, 6), "not 8-bit RGBA"
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "unexpected filter"
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def draw(size, maskable=False):
    out = tempfile.NamedTemporaryFile(suffix=".png", delete=False).name
    args = [sys.executable, DRAWER, "--size", str(size), out] + (["--maskable"] if maskable else [])
    subprocess.run(args, check=True)
    try:
        return read_png(out)
    finally:
        os.unlink(out)


class DrawIconTest(unittest.TestCase):
    def test_plain_icon_is_a_rounded_square_on_transparent_ground(self):
        for size in (16, 48, 192):
            with self.subTest(size=size):
                width, height, rows = draw(size)
                self.assertEqual((width, height), (size, size))
                self.assertEqual(rows[0][0][3], 0, "the corner is transparent")
                self.assertEqual(rows[size // 2][0][3], 255, "the middle of an edge is opaque")
                alphas = {px[3] for row in rows for px in row}
                self.assertTrue(any(0 < a < 255 for a in alphas), "the rounded corner has soft edges")

    def test_maskable_icon_bleeds_and_keeps_the_emblem_in_the_safe_zone(self):
        size = 96
        _, _, rows = draw(size, maskable=True)
        self.assertTrue(all(px[3] == 255 for row in rows for px in row), "every pixel is opaque")
        # Outside the safe circle (40% radius) a launcher may cut the icon away: only the light
        # sky may be there, never the dark head.
        for y in range(size):
            for x in range(size):
                if math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size:
                    r, g, b, _ = rows[y][x]
                    self.assertGreater(r + g + b, 3 * 150, f"emblem outside the safe zone at {x},{y}")

    def test_the_head_reads_dark_with_a_target_outline(self):
        module_spec = importlib.util.spec_from_file_location("draw_icon", DRAWER)
        drawer = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(drawer)
        size = 128
        _, _, rows = draw(size)
        cx, cy = (int(c * size) for c in drawer.HEAD_CENTRE)
        below = rows[int(cy + drawer.HEAD_RADIUS * size * 0.6)][cx]
        self.assertLess(sum(below[:3]), 3 * 80, f"the head is dark ({below})")
        ring = rows[cy][int(cx - (drawer.HEAD_RADIUS + drawer.OUTLINE_WIDTH / 2) * size)]
        self.assertEqual(ring[:3], drawer.TARGET_OUTLINE)

    def test_refuses_a_size_out_of_range(self):
        result = subprocess.run([sys.executable, DRAWER, "--size", "0", os.devnull], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("--size", result.stderr)


if __name__ == "__main__":
    unittest.main()
