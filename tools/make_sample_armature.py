#!/usr/bin/env python3
"""Writes the sample's armature file sample/Resources/walker.c2b: the armature "walker" (a sun
body with a leaf arm), its movement "swing" (40 frames, looping, a "tick" event on the arm at
frame 20), the two textures and the sheet it lists (walker.plist)."""
import os

from c2b_writer import out, u8, u16, f32, text, pose, skin_display, key_frame

out.extend(b"C2B\0"); f32(1.0)
# Armatures.
u16(1); text("walker"); f32(1.0); u16(2)
pose(); text("body"); text(""); u8(1); skin_display("sun.png")
pose(x=24.0, z=1); text("arm"); text("body"); u8(1); skin_display("leaf.png")
# Animations: one movement with a track per bone.
u16(1); text("walker"); u16(1)
u8(1); u16(40); u8(40); u8(0); f32(1.0); u8(0); text("swing"); u16(2)
f32(0.0); text("body"); u8(3)
key_frame(0); key_frame(20, y=12.0, scale_x=1.2, scale_y=1.2); key_frame(39)
f32(0.0); text("arm"); u8(3)
key_frame(0, skew_x=-0.6, skew_y=-0.6); key_frame(20, "tick", skew_x=0.9, skew_y=0.9); key_frame(39, skew_x=-0.6, skew_y=-0.6)
# Textures: pivots; the leaf turns about its left edge.
u16(2)
text("sun"); f32(32.0, 32.0, 0.5, 0.5); u8(0)
text("leaf"); f32(32.0, 32.0, 0.0, 0.5); u8(0)
# The sheet images: walker.png stands for walker.plist beside the file.
u16(1); text("walker.png")

path = os.path.join(os.path.dirname(__file__), "..", "sample", "Resources", "walker.c2b")
with open(path, "wb") as f:
    f.write(out)
