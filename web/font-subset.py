#!/usr/bin/env python3
"""Cuts the game's font down to the characters the page can draw, for the web build.

    python3 web/font-subset.py FONT.ttf OUT.ttf [--root DIR] [--list]

Keeps every character the interface atlas bakes (printable ASCII, Latin-1 and the symbols the
engine lists in engine/render/FontAtlas.cpp) and every character of a text in the sources (string
and character literals under app/, content/, engine/, game/ and services/) or in
content/levels.json, so a text added anywhere is drawn without anyone touching this list. Hinting
is dropped (the atlas is a distance field); kerning is kept. --list prints the code points
instead of writing a font. Needs fontTools (Debian's python3-fonttools).
"""

import argparse
import json
import os
import re
import sys

SOURCE_DIRS = ("app", "content", "engine", "game", "services")
SOURCE_EXTENSIONS = (".cpp", ".h")
ATLAS_SOURCE = os.path.join("engine", "render", "FontAtlas.cpp")
LEVELS = os.path.join("content", "levels.json")

# A C++ string or character literal, with its escapes; raw strings are not used for texts.
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)+\'')
UNICODE_ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")
# The atlas's symbols are written as code point constants (0x2192u).
CODEPOINT_CONSTANT = re.compile(r"\b0x([0-9A-Fa-f]{4,5})u\b")


def atlas_codepoints(root):
    """What the interface atlas bakes: printable ASCII, Latin-1 and its listed symbols."""
    points = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
    with open(os.path.join(root, ATLAS_SOURCE), encoding="utf-8") as f:
        points |= {int(m.group(1), 16) for m in CODEPOINT_CONSTANT.finditer(f.read())}
    return points


def literal_codepoints(text):
    """Every character written in the string and character literals of one source file."""
    points = set()
    for literal in LITERAL.finditer(text):
        body = literal.group(0)[1:-1]
        for m in UNICODE_ESCAPE.finditer(body):
            points.add(int(m.group(1) or m.group(2), 16))
        points |= {ord(c) for c in UNICODE_ESCAPE.sub("", body) if ord(c) >= 0x20}
    return points


def json_codepoints(value):
    if isinstance(value, str):
        return {ord(c) for c in value if ord(c) >= 0x20}
    if isinstance(value, dict):
        return set().union(*(json_codepoints(k) | json_codepoints(v) for k, v in value.items()))
    if isinstance(value, list):
        return set().union(*(json_codepoints(v) for v in value))
    return set()


def text_codepoints(root):
    """Every character of a text in the sources and the level file."""
    points = set()
    for folder in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith(SOURCE_EXTENSIONS):
                    with open(os.path.join(base, name), encoding="utf-8") as f:
                        points |= literal_codepoints(f.read())
    with open(os.path.join(root, LEVELS), encoding="utf-8") as f:
        points |= json_codepoints(json.load(f))
    return points


def wanted_codepoints(root):
    return atlas_codepoints(root) | text_codepoints(root)


def subset(font_path, out_path, codepoints):
    """Writes the subset; returns the code points the font itself has no glyph for."""
    from fontTools import subset as ft_subset
    from fontTools.ttLib import TTFont

    font = TTFont(font_path)
    missing = sorted(cp for cp in codepoints if cp not in font.getBestCmap() and cp != 0xFFFD)
    options = ft_subset.Options()
    options.hinting = False
    options.notdef_outline = True
    options.layout_features = ["kern"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]  # copyright and names: the licence travels with it
    subsetter = ft_subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codepoints))
    subsetter.subset(font)
    font.save(out_path)
    return missing


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Cuts the game's font to the characters it draws.")
    parser.add_argument("font")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--root", default=os.path.dirname(here), help="the repository (default: this one)")
    parser.add_argument("--list", action="store_true", help="print the code points, write nothing")
    args = parser.parse_args(argv)
    try:
        points = wanted_codepoints(args.root)
    except (OSError, ValueError) as e:
        print(f"font-subset: cannot read the texts: {e}", file=sys.stderr)
        return 1
    if args.list:
        print(" ".join(f"U+{cp:04X}" for cp in sorted(points)))
        return 0
    if not args.out:
        parser.error("OUT.ttf is needed unless --list")
    try:
        missing = subset(args.font, args.out, points)
    except ImportError:
        print("font-subset: fontTools is missing (Debian's python3-fonttools)", file=sys.stderr)
        return 1
    except Exception as e:  # fontTools raises many kinds on a file that is not a font
        print(f"font-subset: cannot subset {args.font}: {e}", file=sys.stderr)
        return 1
    if missing:
        # Not fatal: the atlas draws '?' for these, on the desktop too.
        print("font-subset: the font has no glyph for " + " ".join(f"U+{cp:04X}" for cp in missing), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
