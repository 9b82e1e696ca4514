#!/usr/bin/env python3
"""Lays out the page in its folder the way a static host serves it (scripts/build-web runs it).

    python3 web/package.py APP_DIR OUT_DIR [--icons DIR]

APP_DIR holds what emscripten linked (slowshot.js, .wasm, .data). Every file but index.html and
the service worker gets its content's hash in its name (slowshot.3f9c0a1b2d.wasm), so a host can
serve it as immutable for a year; index.html is rewritten to load those names, the manifest to
name the icons (drawn by tools/icon/draw-icon.py), and the service worker is given the build's
hash and the list of every file. Beside each file that compresses go its brotli and gzip forms
(.br, .gz) for hosts that serve precompressed files. Prints each file's bytes as served.
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ICON_DRAWER = os.path.join(ROOT, "tools", "icon", "draw-icon.py")
GAME_FILES = {"js": "slowshot.js", "wasm": "slowshot.wasm", "data": "slowshot.data"}
# name: (size, maskable). The apple-touch-icon is opaque: iOS paints transparency black.
ICONS = {
    "icon-192.png": (192, False),
    "icon-512.png": (512, False),
    "icon-maskable-512.png": (512, True),
    "apple-touch-icon.png": (180, True),
}
# The game's script runs nearly all of its functions while the page starts (the runtime, the file
# system, the GL and SDL bindings): told so, Chromium compiles them while the script streams in,
# off the main thread, instead of one by one on first call. Other browsers read a comment.
EAGER_HINT = b"//# allFunctionsCalledOnLoad\n"
# Types whose bytes are already compressed.
STORED = (".png",)


def page_files(folder):
    """The page's own files from web/page-files.txt (comments and blank lines skipped)."""
    with open(os.path.join(folder, "page-files.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:10]}{ext}"


def draw_icons(folder):
    """Draws the icons once for each version of the drawer; returns their paths by name."""
    os.makedirs(folder, exist_ok=True)
    drawer_time = os.path.getmtime(ICON_DRAWER)
    paths = {}
    for name, (size, maskable) in ICONS.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path) or os.path.getmtime(path) < drawer_time:
            args = [sys.executable, ICON_DRAWER, "--size", str(size), path] + (["--maskable"] if maskable else [])
            subprocess.run(args, check=True)
        paths[name] = path
    return paths


def replace_references(text, names):
    """Points every quoted reference to a file ("name") at its hashed name."""
    for plain, hashed in names.items():
        text = re.sub(r'(["\'])' + re.escape(plain) + r"\1", lambda m, h=hashed: m.group(1) + h + m.group(1), text)
    return text


def compress(path):
    """Writes path.br and path.gz when they are smaller; returns the bytes of each form."""
    sizes = {"": os.path.getsize(path)}
    if path.endswith(STORED):
        return sizes
    subprocess.run(["brotli", "--force", "--best", "--keep", "--output=" + path + ".br", path], check=True)
    with open(path + ".gz", "wb") as out:
        subprocess.run(["gzip", "-9", "--no-name", "--stdout", path], stdout=out, check=True)
    for ext in (".br", ".gz"):
        size = os.path.getsize(path + ext)
        if size < sizes[""]:
            sizes[ext] = size
        else:
            os.unlink(path + ext)
    return sizes


def main(argv):
    parser = argparse.ArgumentParser(description="Lays out the web build for a static host.")
    parser.add_argument("app_dir")
    parser.add_argument("out_dir")
    parser.add_argument("--icons", help="where drawn icons are kept between builds (default: OUT_DIR/../web-icons)")
    parser.add_argument("--page", default=HERE, help="the folder of index.html and the page's files (default: web/)")
    args = parser.parse_args(argv)
    page_dir = args.page
    out = args.out_dir
    icons = draw_icons(args.icons or os.path.join(os.path.dirname(os.path.abspath(out)), "web-icons"))

    # A fresh folder: files of an older build must not be served or cached with this one.
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    names = {}  # plain name -> hashed name
    table = {}  # what the loader is told: hashed names and sizes of the game's files

    def place(plain, data):
        hashed = hashed_name(plain, data)
        with open(os.path.join(out, hashed), "wb") as f:
            f.write(data)
        names[plain] = hashed
        return hashed

    for key, name in GAME_FILES.items():
        # A program with no files to preload (the benchmarks' bare page) has no data file.
        if key == "data" and not os.path.exists(os.path.join(args.app_dir, name)):
            continue
        with open(os.path.join(args.app_dir, name), "rb") as f:
            data = f.read()
        if key == "js" and not data.startswith(EAGER_HINT):
            data = EAGER_HINT + data
        table[key] = {"url": place(name, data), "size": len(data)}
    for name in page_files(page_dir):
        with open(os.path.join(page_dir, name), "rb") as f:
            place(name, f.read())
    for name, path in icons.items():
        with open(path, "rb") as f:
            place(name, f.read())
    with open(os.path.join(page_dir, "manifest.webmanifest"), encoding="utf-8") as f:
        place("manifest.webmanifest", replace_references(f.read(), names).encode())

    with open(os.path.join(page_dir, "index.html"), encoding="utf-8") as f:
        page = replace_references(f.read(), names)
    # The build's hash covers the page and every file it can load, so any change makes a new
    # worker with a cache of its own.
    build = hashlib.sha256((page + " ".join(sorted(names.values()))).encode()).hexdigest()[:12]
    table["worker"] = "sw.js"
    table["build"] = build
    files_block = '<script id="slowshot-files" type="application/json">{}</script>'
    if files_block not in page:
        print("package: index.html has no slowshot-files block for the loader", file=sys.stderr)
        return 1
    page = page.replace(files_block, files_block.replace("{}", json.dumps(table, sort_keys=True)))
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)

    cached = ["index.html"] + sorted(names.values())
    with open(os.path.join(page_dir, "sw.js"), encoding="utf-8") as f:
        worker = f.read().replace("@BUILD@", build).replace("@FILES@", json.dumps(cached))
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

    totals = {"": 0, ".br": 0, ".gz": 0}
    for name in sorted(os.listdir(out)):
        sizes = compress(os.path.join(out, name))
        for ext in totals:
            totals[ext] += sizes.get(ext, sizes[""])
        forms = ", ".join(f"{ext[1:]} {sizes[ext]}" for ext in (".br", ".gz") if ext in sizes)
        print(f"package: {name}: {sizes['']} bytes" + (f" ({forms})" if forms else ""))
    print(f"package: build {build}: {totals['']} bytes, {totals['.br']} with brotli, {totals['.gz']} with gzip")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
