#!/usr/bin/env python3
"""Renders a review contact sheet of generated sprites to a PNG (default in /tmp).

Needs rsvg-convert (Debian package librsvg2-bin) as a viewing aid only.

    python3 tools/content/contact_sheet.py [--cell 96] [--cols 10] [--out /tmp/sheet.png] GLOB...
    python3 tools/content/contact_sheet.py 'weapons/*' 'effects/explosion_*'
"""
import argparse
import glob
import math
import os
import subprocess
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", "..", "content", "sprites"))
ap = argparse.ArgumentParser()
ap.add_argument("patterns", nargs="*", default=["characters/*/preview/*"])
ap.add_argument("--cell", type=int, default=96)
ap.add_argument("--cols", type=int, default=10)
ap.add_argument("--out", default="/tmp/contact_sheet.png")
a = ap.parse_args()
files = []
for p in a.patterns:
    files += sorted(glob.glob(os.path.join(root, p if p.endswith(".svg") else p + ".svg")))
if not files:
    raise SystemExit("no sprites match")
tmp = tempfile.mkdtemp()
rows = math.ceil(len(files) / a.cols)
c = a.cell
W, H = a.cols * c, rows * c
parts = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
         'width="%d" height="%d"><rect width="%d" height="%d" fill="#8fa3b8"/>' % (W, H, W, H)]
for i, f in enumerate(files):
    x, y = (i % a.cols) * c, (i // a.cols) * c
    png = os.path.join(tmp, "c%d.png" % i)
    subprocess.run(["rsvg-convert", "-w", str(c - 4), "-h", str(c - 4), "--keep-aspect-ratio", "-o", png, f], check=True)
    parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#55667a"/>' % (x, y, c, c))
    parts.append('<image x="%d" y="%d" width="%d" height="%d" xlink:href="file://%s"/>' % (x + 2, y + 2, c - 4, c - 4, png))
parts.append("</svg>")
sheet = os.path.join(tmp, "sheet.svg")
with open(sheet, "w") as fh:
    fh.write("".join(parts))
subprocess.run(["rsvg-convert", "-o", a.out, sheet], check=True)
print("%d sprites -> %s" % (len(files), a.out))
