"""The web build's font keeps a glyph for every character the game can draw: whatever the atlas
bakes, and every text of the sources and the level file, including one added tomorrow.

    python3 -m unittest discover -s web/test -p 'test_*.py'     (CTest: Web.FontSubset)
"""

import importlib.util
import json
import os
import shutil
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

module_spec = importlib.util.spec_from_file_location("font_subset", os.path.join(ROOT, "web", "font-subset.py"))
font_subset = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(font_subset)

try:
    from fontTools.ttLib import TTFont
except ImportError:  # pragma: no cover - CTest runs this with Debian's python3
    TTFont = None


@unittest.skipIf(TTFont is None or not os.path.exists(FONT), "needs python3-fonttools and fonts-dejavu-core")
class FontSubsetTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def subset_cmap(self, root):
        out = os.path.join(self.dir, "subset.ttf")
        missing = font_subset.subset(FONT, out, font_subset.wanted_codepoints(root))
        return set(TTFont(out).getBestCmap()), missing

    def test_every_text_of_the_game_keeps_its_glyphs(self):
        cmap, missing = self.subset_cmap(ROOT)
        full = set(TTFont(FONT).getBestCmap())
        wanted = font_subset.wanted_codepoints(ROOT)
        lost = sorted(f"U+{cp:04X}" for cp in wanted if cp in full and cp not in cmap)
        self.assertEqual(lost, [])
        self.assertIn(0xB7, cmap, "the page title's middle dot")
        self.assertEqual(missing, [], "a text uses a character the font itself lacks")
        self.assertLess(os.path.getsize(os.path.join(self.dir, "subset.ttf")), 60_000)

    def test_a_new_text_in_a_source_or_the_level_file_is_kept(self):
        root = os.path.join(self.dir, "repo")
        os.makedirs(os.path.join(root, "engine", "render"))
        os.makedirs(os.path.join(root, "game", "UI"))
        os.makedirs(os.path.join(root, "content"))
        shutil.copy(os.path.join(ROOT, font_subset.ATLAS_SOURCE), os.path.join(root, font_subset.ATLAS_SOURCE))
        with open(os.path.join(root, "game", "UI", "Banner.cpp"), "w", encoding="utf-8") as f:
            # A UTF-8 text, an escaped one and a character literal; a comment is no text.
            f.write('// Ы\nconst char* a = "Ωmega";\nconst char* b = "\\u0160tart";\nchar32_t c = U\'\\u0416\';\n'
                    'const char* d = "say \\"\u0110\\"";\n')
        with open(os.path.join(root, font_subset.LEVELS), "w", encoding="utf-8") as f:
            json.dump({"routes": [{"name": "Ĳssel"}], "ŉ": 1}, f)
        cmap, _ = self.subset_cmap(root)
        for ch in "ΩŠЖĐĲŉ":
            self.assertIn(ord(ch), cmap, f"{ch} of a new text")
        self.assertIn(ord("A"), cmap)
        self.assertIn(0x2192, cmap, "the atlas's arrows")
        self.assertNotIn(ord("Ы"), cmap, "a comment's characters are not drawn")


if __name__ == "__main__":
    unittest.main()
