#!/usr/bin/env python3
"""Writes the character creator's assets into Resources/ beside this script, or into the folder
given as the argument: the hand-written figure (a body and a waving arm on two bones) with its
skin, a hat with a slip in it, and the sample's crate, face, sheet and spark effect (copied)."""
import os
import shutil
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "Resources")
sample = os.path.join(here, "..", "..", "Resources")
os.makedirs(out, exist_ok=True)


def png(name, rows):
    """An RGB picture of rows of (r, g, b) pixels, the top row first."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(value for pixel in row for value in pixel) for row in rows)
    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(os.path.join(out, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def text(name, body):
    with open(os.path.join(out, name), "w") as f:
        f.write(body)


for name in ("crate.c3t", "block.png", "face.c3t", "face.measure", "frames.png", "frames.plist",
             "spark.gfx", "spark.png"):
    shutil.copy(os.path.join(sample, name), os.path.join(out, name))
shutil.copytree(os.path.join(sample, "rs"), os.path.join(out, "rs"), dirs_exist_ok=True)

# The figure's skin: a blue top row (the body, v 0.75) over a green bottom row (the arm, v 0.25).
png("skin.png", [[(0, 0, 255)] * 2, [(0, 255, 0)] * 2])
FIGURE = """{
    "version": "1.10",
    "meshes": [{
        "attributes": [
            {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
            {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"},
            {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_WEIGHT"},
            {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_INDEX"}
        ],
        "vertices": [
            -0.5, 0, 0,   0, 0.75,   1, 0, 0, 0,   0, 0, 0, 0,
             0.5, 0, 0,   1, 0.75,   1, 0, 0, 0,   0, 0, 0, 0,
             0.5, 1, 0,   1, 0.75,   1, 0, 0, 0,   0, 0, 0, 0,
            -0.5, 1, 0,   0, 0.75,   1, 0, 0, 0,   0, 0, 0, 0,
            -0.5, 1, 0,   0, 0.25,   1, 0, 0, 0,   1, 0, 0, 0,
             0.5, 1, 0,   1, 0.25,   1, 0, 0, 0,   1, 0, 0, 0,
             0.5, 2, 0,   1, 0.25,   1, 0, 0, 0,   1, 0, 0, 0,
            -0.5, 2, 0,   0, 0.25,   1, 0, 0, 0,   1, 0, 0, 0
        ],
        "parts": [{"id": "figure", "indices": [0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7]}]
    }],
    "materials": [{"id": "skin", "textures": [{"filename": "skin.png", "type": "DIFFUSE",
                                               "wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]}],
    "nodes": [
        {"id": "figure", "parts": [{"meshpartid": "figure", "materialid": "skin", "bones": [
            {"node": "hip", "transform": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1]},
            {"node": "arm", "transform": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, -1, 0, 1]}
        ]}]},
        {"id": "hip", "skeleton": true, "transform": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1],
         "children": [
            {"id": "arm", "transform": [1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 1, 0, 1]}
        ]}
    ],
    "animations": [{"id": "wave", "maxFrame": 30, "bones": [{"boneId": "arm", "keyframes": [
        {"keyframe": 0,  "translation": [0, 1, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
        {"keyframe": 15, "translation": [1, 1, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
        {"keyframe": 30, "translation": [1, 1, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}
    ]}]}]
}
"""
text("figure.c3t", FIGURE)
# A hat: one square of the skin's top row. Its node names the part 'lid' where the mesh has 'brim'.
text("hat.c3t", """{
    "version": "1.10",
    "meshes": [{
        "attributes": [
            {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
            {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}
        ],
        "vertices": [-0.5, 0, 0, 0, 0.75,  0.5, 0, 0, 1, 0.75,  0.5, 0.4, 0, 1, 0.75,  -0.5, 0.4, 0, 0, 0.75],
        "parts": [{"id": "brim", "indices": [0, 1, 2, 0, 2, 3]}]
    }],
    "materials": [{"id": "skin", "textures": [{"filename": "skin.png", "type": "DIFFUSE",
                                               "wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]}],
    "nodes": [{"id": "hat", "parts": [{"meshpartid": "lid", "materialid": "skin"}]}]
}
""")
