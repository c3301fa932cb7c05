#!/usr/bin/env python3
"""Writes the sample game's tile map under <resources>/map/: the description island.map, the
front tile layer island.lyr (4 x 3 tiles of 256 pixels, 1024 x 768 in all), the block grid
island.blk (73 x 54 cells of 14 pixels, the map unit), an empty jump file and shelter grid, and
the tile images imgs/isl0RRCC.png painted from the same cells: grass, rock walls, and water
round the edges. run-sample.sh runs it each time it lays out the sample.
    tools/make_sample_map.py <resources folder>"""
import os
import struct
import sys
import zlib

TILE = 256
COLUMNS, ROWS = 4, 3
WIDTH, HEIGHT = COLUMNS * TILE, ROWS * TILE
UNIT = 14
CELLS_X, CELLS_Y = WIDTH // UNIT, HEIGHT // UNIT
GRASS, LINE, ROCK, WATER = (72, 152, 72), (64, 138, 64), (128, 116, 104), (40, 90, 170)


def blocked_cells():
    """Cell (column, row) -> paint, row 0 at the bottom. Water keeps the hero out of the window's
    top and bottom bars and from under the side panel once the map has scrolled to an edge."""
    cells = {}
    for x in range(CELLS_X):
        for y in range(CELLS_Y):
            if x == 0 or x >= 60 or y <= 1 or y >= 51:
                cells[x, y] = WATER
    walls = [((15, 5), (15, 14)), ((8, 22), (24, 22)), ((30, 8), (30, 40)), ((45, 20), (45, 50)), ((36, 30), (44, 30))]
    for (x0, y0), (x1, y1) in walls:
        for x in range(x0, x1 + 1):
            for y in range(y0, y1 + 1):
                cells[x, y] = ROCK
    for x in range(50, 56):
        for y in range(8, 13):
            cells[x, y] = WATER
    return cells


def paint(cells):
    """The whole map picture, rows from the top, as bytearrays of RGB."""
    rows = []
    for py in range(HEIGHT):
        cell_y = (HEIGHT - 1 - py) // UNIT
        row = bytearray()
        for px in range(WIDTH):
            cell = (px // UNIT, cell_y)
            colour = cells.get(cell)
            if colour is None:
                on_line = px % UNIT == 0 or (HEIGHT - 1 - py) % UNIT == 0
                colour = LINE if on_line else GRASS
            row += bytes(colour)
        rows.append(row)
    return rows


def png(width, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(resources):
    folder = os.path.join(resources, "map")
    os.makedirs(os.path.join(folder, "imgs"), exist_ok=True)
    cells = blocked_cells()
    picture = paint(cells)
    records = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            name = "isl0%02d%02d.png" % (r, c)
            tile = [row[c * TILE * 3:(c + 1) * TILE * 3] for row in picture[r * TILE:(r + 1) * TILE]]
            with open(os.path.join(folder, "imgs", name), "wb") as out:
                out.write(png(TILE, tile))
            # Centres in map pixels, y up: row 0 is the top row of tiles.
            records.append("%d %d 0 %s" % (c * TILE + TILE // 2, HEIGHT - r * TILE - TILE // 2, name))
    grid = bytearray(CELLS_X * CELLS_Y)
    for (x, y) in cells:
        grid[y * CELLS_X + x] = 1
    files = {
        "island.map": b"island.lyr island.blk island.jmp - island.shl\n",
        "island.lyr": ("%d %d\n" % (WIDTH, HEIGHT) + "\n".join(records) + "\n").encode(),
        "island.blk": struct.pack("<HH", CELLS_X, CELLS_Y) + bytes(grid),
        "island.jmp": b"0\n",
        "island.shl": struct.pack("<HH", CELLS_X, CELLS_Y) + bytes(CELLS_X * CELLS_Y),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
