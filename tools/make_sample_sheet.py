#!/usr/bin/env python3
"""Writes the sample's sprite sheet: sample/Resources/frames.png (ImageMagick) with two 32 x 32
frames side by side, and frames.plist (plistlib, format 2) naming them "sun" and "leaf"."""
import os
import plistlib
import subprocess

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sample", "Resources")
png = os.path.join(here, "frames.png")
subprocess.run(["convert", "-size", "64x32", "xc:none",
                "-fill", "#f6c020", "-draw", "circle 16,16 16,3",
                "-fill", "#40b040", "-draw", "polygon 34,28 48,3 62,28",
                "PNG32:" + png], check=True)
frames = {
    "sun": {"frame": "{{0,0},{32,32}}", "offset": "{0,0}", "rotated": False, "sourceSize": "{32,32}"},
    "leaf": {"frame": "{{32,0},{32,32}}", "offset": "{0,0}", "rotated": False, "sourceSize": "{32,32}"},
}
metadata = {"format": 2, "textureFileName": "frames.png", "size": "{64,32}"}
with open(os.path.join(here, "frames.plist"), "wb") as out:
    plistlib.dump({"frames": frames, "metadata": metadata}, out)
