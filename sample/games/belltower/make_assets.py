#!/usr/bin/env python3
"""Writes the bell tower's generated assets: the looping tune (tune.wav), into Resources/ beside
this script or into the folder given as the argument."""
import math
import os
import struct
import sys
import wave

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "Resources")
os.makedirs(here, exist_ok=True)
rate = 22050
notes = [392.0, 523.25, 659.25, 523.25]                 # G C E C, a quarter second each
frames = bytearray()
for note in notes:
    for i in range(rate // 4):
        fade = 1.0 - i / (rate // 4)
        frames += struct.pack("<h", int(9000 * fade * math.sin(2 * math.pi * note * i / rate)))
with wave.open(os.path.join(here, "tune.wav"), "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(bytes(frames))
