#!/usr/bin/env python3
"""Writes the fighting game's resources into Resources/ beside this script:

- fighter.png / fighter.plist: a sheet of four 32 x 32 frames (body, head, hurt face, fist);
- fighter.c2b: the armature "fighter" (body, head over it, an arm holding the fist) with the
  movements "idle" (looping bob), "punch" (the fist goes out and back, a "hit" event on the fist
  at the reach frame) and "block" (the arm held in front);
- spark.png, hit.gfx and rs/add: the hit effect, a burst of sparks that ends by itself; guard.gfx
  the flash of a block.

ko.gfx, the knock-out burst, is written by hand (Resources/ko.gfx) and not made here.

The armature file is the sample's binary layout, written with the repository's
tools/c2b_writer.py. The folder to write into is the first argument (Resources/ beside this
script by default)."""
import os
import plistlib
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from c2b_writer import out, u8, u16, f32, text, pose, skin_display, key_frame  # noqa: E402

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "Resources")
os.makedirs(os.path.join(here, "rs"), exist_ok=True)

# The sheet: pure colours, so that a test can read them back from the window.
subprocess.run(["convert", "-size", "128x32", "xc:none",
                "-fill", "#2850dc", "-draw", "rectangle 0,0 31,31",          # body: blue
                "-fill", "#f0c8a0", "-draw", "rectangle 32,0 63,31",         # head: skin
                "-fill", "#f0c8a0", "-draw", "rectangle 64,0 95,31",         # hurt face ...
                "-fill", "#000000", "-draw", "rectangle 70,14 89,18",        # ... with a line mouth
                "-fill", "#ffffff", "-draw", "rectangle 96,8 127,23",        # fist: white
                "PNG32:" + os.path.join(here, "fighter.png")], check=True)
frames = {}
for i, name in enumerate(("body.png", "head.png", "hurt.png", "fist.png")):
    frames[name] = {"frame": "{{%d,0},{32,32}}" % (32 * i), "offset": "{0,0}", "rotated": False,
                    "sourceSize": "{32,32}"}
with open(os.path.join(here, "fighter.plist"), "wb") as sheet:
    plistlib.dump({"frames": frames,
                   "metadata": {"format": 2, "textureFileName": "fighter.png", "size": "{128,32}"}}, sheet)

def movement(name, frames, loop, tracks):
    u8(1 if loop else 0); u16(frames); u8(frames); u8(0); f32(1.0); u8(0); text(name); u16(len(tracks))
    for bone, keys in tracks:
        f32(0.0); text(bone); u8(len(keys))
        for index, event, p in keys:
            key_frame(index, event, **p)


out.extend(b"C2B\0"); f32(1.0)
u16(1); text("fighter"); f32(1.0); u16(4)
pose(y=48.0, scale_x=2.0, scale_y=3.0); text("body"); text(""); u8(1); skin_display("body.png")
pose(y=128.0, z=1, scale_x=1.5, scale_y=1.5); text("head"); text(""); u8(2)
skin_display("head.png"); skin_display("hurt.png")
pose(x=20.0, y=88.0, z=2); text("arm"); text(""); u8(0)
pose(x=30.0, z=3); text("fist"); text("arm"); u8(1); skin_display("fist.png")

# Key frames are offsets from the bone's own pose (positions add, scales multiply), and a bone
# without a track in a movement is hidden while it plays: every movement moves every bone.
STILL = [(0, "", {}), (9, "", {})]
u16(1); text("fighter"); u16(3)
movement("idle", 30, True, [
    ("body", [(0, "", {}), (15, "", {"scale_y": 1.05}), (29, "", {})]),
    ("head", [(0, "", {}), (15, "", {"y": 4.0}), (29, "", {})]),
    ("arm", [(0, "", {}), (15, "", {"y": 4.0}), (29, "", {})]),
    ("fist", [(0, "", {}), (29, "", {})]),
])
movement("punch", 12, False, [
    ("body", STILL), ("head", STILL),
    ("arm", [(0, "", {}), (6, "", {"x": 60.0}), (11, "", {})]),
    ("fist", [(0, "", {}), (6, "hit", {}), (11, "", {})]),
])
GUARD = [(0, "", {}), (29, "", {})]
movement("block", 30, False, [
    ("body", GUARD), ("head", GUARD),
    ("arm", [(0, "", {}), (3, "", {"x": 4.0, "y": 30.0}), (26, "", {"x": 4.0, "y": 30.0}), (29, "", {})]),
    ("fist", GUARD),
])
u16(4)
for name in ("body", "head", "hurt", "fist"):
    text(name); f32(32.0, 32.0, 0.5, 0.5); u8(0)
u16(1); text("fighter.png")
with open(os.path.join(here, "fighter.c2b"), "wb") as f:
    f.write(out)

# The guard flash (a blue ring) the block shows.
with open(os.path.join(here, "guard.gfx"), "w") as f:
    f.write("""7
2 ZitCUE 1 obb 200 200 200 100 100 100
1
2
spark 0 add
6
  8LObDM 0
  8cAGM 200 300
  e4G7eH 10 10
  h9lGZB 6 6
  lXnAzB 6 6
  v5lSxF 40 40
2
  FKRq1H 0 300 80 160 255 80 160 255
  rTfHHE 0 300 255 0
""")

# The hit effect's spark (a small white disc) and its render style.
subprocess.run(["convert", "-size", "32x32", "xc:none", "-fill", "#ffe060", "-draw", "circle 16,16 16,2",
                "PNG32:" + os.path.join(here, "spark.png")], check=True)
with open(os.path.join(here, "rs", "add"), "w") as f:
    f.write("2 1 5 2 0 8 0 0\n")
with open(os.path.join(here, "hit.gfx"), "w") as f:
    # A unit without a starting colour (erLjyG) starts transparent black: it would draw nothing.
    f.write("""7
2 ZitCUE 1 obb 200 200 200 100 100 100
1
2
spark 0 add
8
  8LObDM 0
  erLjyG 255 255 255 255 255 255 255 255
  8cAGM 800 1000
  e4G7eH 10 20
  h9lGZB 16 16
  lXnAzB 16 16
  v5lSxF 48 48
  E4FOlA 1 6 6 0
1
  rTfHHE 0 1000 255 0
""")
