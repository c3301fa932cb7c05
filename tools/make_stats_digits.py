#!/usr/bin/env python3
"""Writes engine/2d/StatsDigitImage.cpp: the frame statistics' character image, 12 x 32 cells
of white glyphs (a 5 x 7 pixel font drawn at twice its size) for the characters from '.' to
'z'; characters without a glyph stay blank. Run from the source root."""
import struct
import zlib

GLYPHS = {
    '.': ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    '/': ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
    '0': [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    '1': ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    '2': [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    '3': ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    '4': ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    '5': ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    '6': ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    '7': ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    '8': [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    '9': [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    ':': ["     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "],
    'G': [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'a': ["     ", "     ", " ### ", "    #", " ####", "#   #", " ####"],
    'c': ["     ", "     ", " ### ", "#    ", "#    ", "#   #", " ### "],
    'e': ["     ", "     ", " ### ", "#   #", "#####", "#    ", " ### "],
    'l': [" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    'r': ["     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "],
    's': ["     ", "     ", " ####", "#    ", " ### ", "    #", "#### "],
    't': [" #   ", " #   ", "###  ", " #   ", " #   ", " #  #", "  ## "],
    'v': ["     ", "     ", "#   #", "#   #", "#   #", " # # ", "  #  "],
}
FIRST, LAST, CELL_W, CELL_H, SCALE = ord('.'), ord('z'), 12, 32, 2


def image():
    width = (LAST - FIRST + 1) * CELL_W
    rows = [bytearray(width * 4) for _ in range(CELL_H)]
    for code in range(FIRST, LAST + 1):
        glyph = GLYPHS.get(chr(code))
        if not glyph:
            continue
        left = (code - FIRST) * CELL_W + 1
        top = (CELL_H - 7 * SCALE) // 2
        for gy, line in enumerate(glyph):
            for gx, mark in enumerate(line):
                if mark != '#':
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        x = left + gx * SCALE + dx
                        rows[top + gy * SCALE + dy][x * 4:x * 4 + 4] = b'\xff\xff\xff\xff'
    return width, rows


def png(width, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\x00' + bytes(row) for row in rows)
    header = struct.pack('>IIBBBBB', width, len(rows), 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def main():
    data = png(*image())
    lines = [', '.join('0x%02x' % b for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    with open('engine/2d/StatsDigitImage.cpp', 'w') as out:
        out.write('// Made by tools/make_stats_digits.py: the frame statistics\' character image (PNG).\n')
        out.write('#include "engine/2d/StatsDigitImage.h"\n\nnamespace engine {\n\n')
        out.write('const unsigned char kStatsDigitImage[] = {\n    ' + ',\n    '.join(lines) + ',\n};\n')
        out.write('const unsigned kStatsDigitImageSize = sizeof kStatsDigitImage;\n\n}  // namespace engine\n')


main()
