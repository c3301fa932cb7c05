"""The armature file's (.c2b) binary writer shared by the sample's and the games' asset scripts:
each call appends its fields, little-endian, to `out`."""
import struct

out = bytearray()


def u8(v): out.extend(struct.pack("<B", v))
def u16(v): out.extend(struct.pack("<H", v))
def u32(v): out.extend(struct.pack("<i", v))
def f32(*vs): out.extend(struct.pack("<%df" % len(vs), *vs))
def text(s): u32(len(s)); out.extend(s.encode())


def pose(x=0.0, y=0.0, z=0, skew_x=0.0, skew_y=0.0, scale_x=1.0, scale_y=1.0):
    f32(x, y); u32(z); f32(skew_x, skew_y, scale_x, scale_y); u8(0)


def skin_display(name):
    u8(0); text(name); u8(0)


def key_frame(index, event="", **p):
    pose(**p)
    u8(0); u32(0); u16(1); u16(771); u8(1); text(event)
    u8(index)  # frame index: one byte below 256 frames
    u8(0)
