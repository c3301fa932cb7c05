#!/usr/bin/env python3
"""Writes the sample's tune: sample/Resources/tune.wav, one second of 16-bit mono PCM at 8000 Hz,
the notes C, E, G and the C above a quarter second each, each one fading in and out so that
the tune loops without clicks."""
import math
import os
import struct
import wave

RATE = 8000
NOTES = (523.25, 659.25, 783.99, 1046.5)
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sample", "Resources")
samples = bytearray()
for frequency in NOTES:
    count = RATE // 4
    for i in range(count):
        envelope = min(1.0, i / 80.0, (count - i) / 400.0)
        samples += struct.pack("<h", int(9000 * envelope * math.sin(2 * math.pi * frequency * i / RATE)))
with wave.open(os.path.join(here, "tune.wav"), "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(RATE)
    out.writeframes(bytes(samples))
