#!/usr/bin/env python3
"""Writes the small compressed-container fixtures of tests/data/image.

PKM, KTX and PVR files carry hand-made blocks whose decoded colours the tests
state on their own; only the headers and layouts are produced here.
"""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "image")

# ETC1 block A: individual mode, red | green halves with tables 0 and 7.
ETC1_A = bytes([0xF0, 0x0F, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00])
# ETC1 block B: differential mode, flipped, pixel (0, 0) at index 3.
ETC1_B = bytes([0x87, 0x00, 0xFC, 0x2B, 0x00, 0x01, 0x00, 0x01])
# ETC2 planar block: red ramps 0, 64, 128, 191 along x; green and blue 0.
ETC2_PLANAR = (0x1F << 34 | 1 << 33 | 1 << 32 | 1 << 42).to_bytes(8, "big")
# EAC alpha: base 100, multiplier 2, table 0; pixel 0 index 0 (94), others index 4 (104).
EAC_ALPHA = bytes([100, 0x20]) + (sum(4 << (45 - 3 * i) for i in range(1, 16))).to_bytes(6, "big")
# ATC RGB: colour 0 red (555), colour 1 blue (565); pixel 1 takes colour 3 (blue).
ATC_RGB = struct.pack("<HHI", 0x7C00, 0x001F, 3 << 2)
# PVRTC 4 bpp: colours A and B opaque red, modulation 0.
PVRTC_RED = struct.pack("<II", 0, 0xFC00FC00)

KTX_ID = bytes([0xAB, ord("K"), ord("T"), ord("X"), ord(" "), ord("1"), ord("1"), 0xBB,
                0x0D, 0x0A, 0x1A, 0x0A])


def pkm(version, fmt, width, height, blocks):
    enc_w, enc_h = (width + 3) // 4 * 4, (height + 3) // 4 * 4
    return b"PKM " + version + struct.pack(">HHHHH", fmt, enc_w, enc_h, width, height) + blocks


def ktx(internal_format, width, height, levels, key_value=b""):
    header = KTX_ID + struct.pack("<13I", 0x04030201, 0, 1, 0, internal_format, 0x1907, width,
                                  height, 0, 0, 1, len(levels), len(key_value))
    body = b"".join(struct.pack("<I", len(level)) + level + b"\0" * (-len(level) % 4)
                    for level in levels)
    return header + key_value + body


def pvr2(pixel_type, width, height, bpp, payload, flags_extra=0):
    header = struct.pack("<11I", 52, height, width, 0, pixel_type | flags_extra, len(payload), bpp,
                         0, 0, 0, 0)
    return header + b"PVR!" + struct.pack("<I", 1) + payload


def pvr3(pixel_format, width, height, levels, payload, flags=0, metadata=b""):
    header = struct.pack(">I", 0x50565203) + struct.pack("<IQIIIIIIIII", flags, pixel_format, 0, 0,
                                                         height, width, 1, 1, 1, levels,
                                                         len(metadata))
    return header + metadata + payload


def channels(names, bits):
    low = sum(ord(c) << (8 * i) for i, c in enumerate(names))
    high = sum(b << (8 * i) for i, b in enumerate(bits))
    return high << 32 | low


def main():
    os.makedirs(OUT, exist_ok=True)
    rgba_levels = bytes(range(64)) + bytes(range(100, 116)) + bytes([7, 8, 9, 10])
    rgb_levels = bytes(range(48)) + bytes(range(50, 62)) + bytes(range(70, 82))
    files = {
        "etc1_7x3.pkm": pkm(b"10", 0, 7, 3, ETC1_A + ETC1_B),
        "etc2_rgb_4x4.pkm": pkm(b"20", 1, 4, 4, ETC2_PLANAR),
        "etc2_rgba_4x4.pkm": pkm(b"20", 3, 4, 4, EAC_ALPHA + ETC1_A),
        "eac_r11_4x4.pkm": pkm(b"20", 5, 4, 4, bytes(8)),
        "etc1_8x4.ktx": ktx(0x8D64, 8, 4, [ETC1_A + ETC1_B, ETC1_B]),
        "etc2_rgba_4x4.ktx": ktx(0x9278, 4, 4, [EAC_ALPHA + ETC1_A]),
        "eac_r11_4x4.ktx": ktx(0x9270, 4, 4, [bytes(8)]),
        "atc_rgb_4x4.ktx": ktx(0x8C92, 4, 4, [ATC_RGB], key_value=b"\x04\0\0\0abc\0"),
        "rgba8888_4x4.pvr": pvr2(0x12, 4, 4, 32, rgba_levels),
        "pvrtc4_8x8.pvr": pvr2(0x19, 8, 8, 4, PVRTC_RED * 4),
        "rgb888_4x4.pvr": pvr3(channels("rgb", [8, 8, 8]), 4, 4, 3, rgb_levels, flags=2,
                                 metadata=b"\0" * 12),
        "etc1_8x8.pvr": pvr3(6, 8, 8, 1, ETC1_A * 4),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
