#!/usr/bin/env python3
"""Writes the arcade's generated assets into Resources/ beside this script (or the folder given):
a bitmap font of the ten digits (score.fnt, score.png, yellow), a character map of the same digits
(lives.plist, lives.png, cyan), the ship and the saucer (ship.png, saucer.png), and the two
hand-written mistakes: a font whose 1 has a width that is not a number (tiny.fnt) and a
character map without its item height (bad.plist)."""
import os
import struct
import sys
import zlib

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "Resources")
os.makedirs(here, exist_ok=True)

DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]
CELL_W, CELL_H, SCALE = 16, 24, 4          # each digit is 3 x 5 blocks of 4 pixels, at (2, 2) of its cell


def png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(os.path.join(here, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def digit_sheet(name, colour):
    def pixel(x, y):
        glyph, gx, gy = x // CELL_W, (x % CELL_W - 2) // SCALE, (y - 2) // SCALE
        if 0 <= gx < 3 and 0 <= gy < 5 and (x % CELL_W) >= 2 and y >= 2 and DIGITS[glyph][gy * 3 + gx] == "1":
            return colour + (255,)
        return (0, 0, 0, 0)
    png(name, CELL_W * 10, CELL_H, pixel)


digit_sheet("score.png", (255, 220, 0))
digit_sheet("lives.png", (0, 220, 255))
png("ship.png", 48, 32, lambda x, y: (60, 255, 90, 255) if abs(x - 24) < (y * 24) // 32 + 2 else (0, 0, 0, 0))
png("saucer.png", 64, 32, lambda x, y: (255, 60, 200, 255) if ((x - 32) / 32) ** 2 + ((y - 16) / 16) ** 2 < 1 else (0, 0, 0, 0))


def fnt(name, one_width):
    lines = ['info face="Arcade" size=24 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
             'padding=0,0,0,0 spacing=1,1',
             'common lineHeight=24 base=22 scaleW=160 scaleH=24 pages=1 packed=0',
             'page id=0 file="score.png"', 'chars count=10']
    for d in range(10):
        lines.append("char id=%d x=%d y=0 width=%s height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                     % (48 + d, d * CELL_W, one_width if d == 1 else CELL_W, CELL_H, CELL_W))
    with open(os.path.join(here, name), "w") as out:
        out.write("\n".join(lines) + "\n")


fnt("score.fnt", CELL_W)
fnt("tiny.fnt", "1O")                      # a mistake: the width of the 1 typed with a letter O


def charmap(name, height_key):
    with open(os.path.join(here, name), "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
                  '  <key>version</key><integer>1</integer>\n'
                  '  <key>textureFilename</key><string>lives.png</string>\n'
                  '  <key>itemWidth</key><integer>%d</integer>\n'
                  '  <key>%s</key><integer>%d</integer>\n'
                  '  <key>firstChar</key><integer>48</integer>\n</dict>\n</plist>\n' % (CELL_W, height_key, CELL_H))


charmap("lives.plist", "itemHeight")
charmap("bad.plist", "itemHieght")         # a mistake: the item height's key misspelt
