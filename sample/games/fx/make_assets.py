#!/usr/bin/env python3
"""Writes the effects showcase's assets into Resources/ beside this script, or into the folder
given as the argument: a white texture, the hand-written gfx effects and render styles, a mod
extension file, and the sample's crate model (copied)."""
import os
import shutil
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "Resources")
sample = os.path.join(here, "..", "..", "Resources")
os.makedirs(os.path.join(out, "rs"), exist_ok=True)


def png(name, width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    with open(os.path.join(out, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def text(name, body):
    with open(os.path.join(out, name), "w") as f:
        f.write(body)


png("white.png", 16, 16, (255, 255, 255, 255))
for name in ("crate.mod", "crate.c3t", "block.png"):
    shutil.copy(os.path.join(sample, name), os.path.join(out, name))
text("rs/add", "2 1 5 2 0 8 0 0\n")
text("rs/solid", "2 0 5 6 0 8 1 0\n")
# A beacon: one white square 96 points wide (a camera-facing sprite shows 0.6 of its v5lSxF),
# painted red by its starting colour, that stays.
text("beacon.gfx", """7
2 ZitCUE 1 obb 200 200 200 100 100 100
1
2
white 0 solid
8
  8LObDM 1
  8cAGM 600000 600000
  e4G7eH 10 10
  lXnAzB 1 1
  v5lSxF 160 160
  E4FOlA 1 0 0 0
  erLjyG 255 255 0 0, 255 255 0 0
  HjFLTC 100
0
""")
# Sparks: warm particles that rise and fade, drawn additively.
text("sparks.gfx", """7
2 ZitCUE 1 obb 300 300 300 150 50 150
1
2
white 0 add
6
  8LObDM 1
  8cAGM 1200 1800
  e4G7eH 30 50
  lXnAzB 60 60
  v5lSxF 12 12
  E4FOlA 1 30 0 10
4
  t5WokE 0 1800 60 140
  sT52lA 0 1800 -30 30
  FKRq1H 0 1500 255 200 80 255 60 20
  rTfHHE 0 1500 255 0
""")
# Mesh effect: crates of the crate model rise, 24 times the model's size.
text("crates.gfx", """7
2 ZitCUE 1 obb 40 40 40 0 0 0
1
4
crate.mod 0 solid
5
  8LObDM 1
  8cAGM 2000 2000
  e4G7eH 700 700
  lXnAzB 4 4
  cvJyAE 2400 2400 2400 2400 2400 2400
1
  t5WokE 0 2000 40 40
""")
# A hand-written copy of the sparks with a slip: a lifetime typed as x1800.
text("embers.gfx", open(os.path.join(out, "sparks.gfx")).read().replace("8cAGM 1200 1800", "8cAGM 1200 x1800"))
# A mod extension file for the crate (the guide's "Mod extension files"): the sparks on its top,
# starting an hour after Apply, so that the picture shows the crate alone.
text("crate.mex", "8 0\n1\nHx9ni 1\n  DgQMAF 1\n    sparks.gfx  0 0.5 0  8  0 0 0  3600 0  0\n")
