#!/usr/bin/env python3
"""Writes the Spine skeleton fixtures of tests/data/spine: one skeleton, described once below,
as JSON and binary for the editor versions 3.2.01, 3.4.02 and 3.6 (3.6.53).

    tools/spine/make_spine_fixtures.py [output folder]

The binary layouts are written independently of the C++ readers, so the tests that compare the
forms check both sides."""
import copy
import json
import os
import struct
import sys

HASH = "fixturehash0123456789"
VERSIONS = {"3.2": "3.2.01", "3.4": "3.4.02", "3.6": "3.6.53"}


def model():
    """The skeleton in the 3.4.02 JSON shape; the other versions are derived from it."""
    weighted = [1, 3, 0, 0, 1,  2, 3, 10, 0, 0.5, 4, 10, 2, 0.5,  1, 4, 5, 5, 1,  2, 3, 0, 8, 0.25, 4, 1, 1, 0.75]
    return {
        "skeleton": {"hash": HASH, "width": 120.5, "height": 200.25},
        "bones": [
            {"name": "root"},
            {"name": "hip", "parent": "root", "x": 10, "y": 20, "rotation": 15, "scaleX": 1.25, "scaleY": 0.75,
             "shearX": 3, "shearY": -4},
            {"name": "torso", "parent": "hip", "length": 40, "rotation": 90, "inheritScale": False},
            {"name": "arm", "parent": "torso", "length": 30, "x": 40, "inheritRotation": False},
            {"name": "hand", "parent": "arm", "length": 10, "x": 30, "inheritRotation": False, "inheritScale": False},
            {"name": "target", "parent": "root", "x": 50, "y": 50},
        ],
        "slots": [
            {"name": "body", "bone": "torso", "color": "ff8040c0", "attachment": "body"},
            {"name": "armSlot", "bone": "arm", "attachment": "armMesh", "blend": "additive"},
            {"name": "box", "bone": "root", "attachment": "hitbox", "blend": "screen"},
            {"name": "pathSlot", "bone": "root", "attachment": "curve", "blend": "multiply"},
        ],
        "ik": [{"name": "ik1", "bones": ["arm", "hand"], "target": "target", "bendPositive": False, "mix": 0.8}],
        "transform": [{"name": "tc1", "bones": ["hip"], "target": "target", "rotation": 10, "x": 2, "y": 3,
                       "scaleX": 0.1, "scaleY": 0.2, "shearY": 5, "rotateMix": 0.5, "translateMix": 0.6,
                       "scaleMix": 0.7, "shearMix": 0.8}],
        "path": [{"name": "pc1", "bones": ["hip"], "target": "pathSlot", "positionMode": "fixed",
                  "spacingMode": "fixed", "rotateMode": "chain", "rotation": 5, "position": 10, "spacing": 3,
                  "rotateMix": 0.9, "translateMix": 0.4}],
        "skins": {
            "default": {
                "body": {"body": {"x": 1, "y": 2, "rotation": 30, "width": 20, "height": 40, "scaleX": 1.5,
                                  "color": "80ff40ff"}},
                "armSlot": {
                    "armMesh": {"type": "mesh", "path": "arm", "color": "ffffff80", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                                "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 30, 0, 30, 10, 0, 10],
                                "hull": 4, "edges": [0, 2, 2, 4], "width": 30, "height": 10},
                    "armWeighted": {"type": "mesh", "name": "armW", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                                    "triangles": [0, 1, 2, 2, 3, 0], "vertices": weighted, "hull": 4,
                                    "width": 30, "height": 10},
                },
                "box": {"hitbox": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 10, 0, 5, 8]}},
                "pathSlot": {"curve": {"type": "path", "closed": False, "constantSpeed": True, "vertexCount": 6,
                                       "vertices": [0, 0, 0, 0, 30, 0, 70, 0, 100, 0, 100, 0],
                                       "lengths": [100, 200]}},
            },
            "alt": {"armSlot": {"armLinked": {"type": "linkedmesh", "parent": "armMesh", "skin": "default",
                                              "path": "arm2", "deform": False, "width": 30, "height": 10}}},
        },
        "events": {"step": {"int": 3, "float": 1.5, "string": "left"}, "beep": {"int": -7}},
        "animations": {
            "walk": {
                "slots": {
                    "body": {"color": [{"time": 0, "color": "ffffffff", "curve": [0.25, 0, 0.75, 1]},
                                       {"time": 0.5, "color": "ff000080", "curve": "stepped"},
                                       {"time": 1, "color": "00ff00ff"}]},
                    "armSlot": {"attachment": [{"time": 0.5, "name": "armWeighted"}, {"time": 1, "name": None}]},
                },
                "bones": {
                    "hip": {"rotate": [{"time": 0, "angle": 10, "curve": [0.1, 0.2, 0.3, 0.4]}, {"time": 2.5, "angle": -20}],
                            "translate": [{"time": 0, "x": 1, "y": 2}, {"time": 1, "x": -3, "y": 4}],
                            "scale": [{"time": 0, "x": 1.5, "y": 0.5, "curve": "stepped"}, {"time": 1, "x": 1, "y": 1}],
                            "shear": [{"time": 0.25, "x": 5, "y": -5}]},
                },
                "ik": {"ik1": [{"time": 0, "mix": 0.5, "bendPositive": True}, {"time": 1, "mix": 1, "bendPositive": False}]},
                "transform": {"tc1": [{"time": 0, "rotateMix": 0.1, "translateMix": 0.2, "scaleMix": 0.3, "shearMix": 0.4},
                                      {"time": 0.75, "rotateMix": 1, "translateMix": 1, "scaleMix": 1, "shearMix": 1}]},
                "paths": {"pc1": {"position": [{"time": 0, "position": 5}, {"time": 1, "position": 15}],
                                  "spacing": [{"time": 0, "spacing": 2}],
                                  "mix": [{"time": 0, "rotateMix": 0.3, "translateMix": 0.6}]}},
                "deform": {"default": {"armSlot": {"armMesh": [
                    {"time": 0, "offset": 2, "vertices": [1.5, -2.5], "curve": "stepped"},
                    {"time": 1}]}}},
                "drawOrder": [{"time": 0.5, "offsets": [{"slot": "armSlot", "offset": -1}]}, {"time": 1.5}],
                "events": [{"time": 0.5, "name": "step"}, {"time": 1, "name": "beep", "int": 9, "string": "hi"}],
            },
            "idle": {},
        },
    }


def for_version(version):
    m = model()
    m["skeleton"]["spine"] = VERSIONS[version]
    walk = m["animations"]["walk"]
    if version == "3.2":
        del m["path"]
        m["transform"][0]["bone"] = m["transform"][0].pop("bones")[0]
        del m["skins"]["default"]["pathSlot"]
        m["skins"]["alt"] = {}
        m["skins"]["default"]["armSlot"]["armWeighted"]["type"] = "weightedmesh"
        del m["skins"]["default"]["box"]["hitbox"]["vertexCount"]
        del walk["paths"]
        walk["ffd"] = walk.pop("deform")
    if version == "3.6":
        modes = {(True, True): "normal", (True, False): "noScaleOrReflection",
                 (False, True): "noRotationOrReflection", (False, False): "onlyTranslation"}
        for bone in m["bones"]:
            mode = modes[(bone.pop("inheritRotation", True), bone.pop("inheritScale", True))]
            if mode != "normal":
                bone["transform"] = mode
        m["slots"][0]["dark"] = "203040"
        m["slots"].append({"name": "clipSlot", "bone": "root", "attachment": "clip"})
        m["skins"]["default"]["clipSlot"] = {"clip": {"type": "clipping", "end": "box", "vertexCount": 4,
                                                       "vertices": [0, 0, 40, 0, 40, 40, 0, 40]}}
        m["ik"][0]["order"] = 2
        m["transform"][0]["order"] = 1
        m["transform"][0]["local"] = True
        walk["slots"]["body"]["twoColor"] = [{"time": 0, "light": "ff00ff80", "dark": "102030", "curve": "stepped"},
                                             {"time": 2, "light": "ffffffff", "dark": "000000"}]
    return m


class Out:
    def __init__(self):
        self.b = bytearray()

    def byte(self, v): self.b += struct.pack(">B", v & 0xFF)
    def sbyte(self, v): self.b += struct.pack(">b", v)
    def bool(self, v): self.byte(1 if v else 0)
    def int(self, v): self.b += struct.pack(">I", v & 0xFFFFFFFF)
    def float(self, v): self.b += struct.pack(">f", v)

    def varint(self, v):
        v &= 0xFFFFFFFF
        for _ in range(4):
            if v < 0x80:
                self.byte(v)
                return
            self.byte((v & 0x7F) | 0x80)
            v >>= 7
        self.byte(v)

    def zigzag(self, v): self.varint((v << 1) ^ (v >> 31))

    def string(self, s):
        if s is None:
            self.varint(0)
            return
        data = s.encode("utf-8")
        self.varint(len(data) + 1)
        self.b += data

    def color(self, hexstr, alpha=True):
        hexstr = hexstr if alpha else hexstr + "00"  # a dark colour: the fourth byte is unused
        for i in range(4):
            self.byte(int(hexstr[2 * i:2 * i + 2], 16))

    def shorts(self, values):
        self.varint(len(values))
        for v in values:
            self.b += struct.pack(">H", v)


def write_skel(m, version):
    o = Out()
    v32, v36 = version == "3.2", version == "3.6"
    bones = [b["name"] for b in m["bones"]]
    slots = [s["name"] for s in m["slots"]]
    skel = m["skeleton"]
    o.string(skel["hash"]); o.string(skel["spine"]); o.float(skel["width"]); o.float(skel["height"])
    o.bool(True); o.string("images/")  # nonessential
    o.varint(len(bones))
    modes = ["normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"]
    for i, b in enumerate(m["bones"]):
        o.string(b["name"])
        if i > 0:
            o.varint(bones.index(b["parent"]))
        for key, default in (("rotation", 0), ("x", 0), ("y", 0), ("scaleX", 1), ("scaleY", 1), ("shearX", 0),
                             ("shearY", 0), ("length", 0)):
            o.float(b.get(key, default))
        if v36:
            o.varint(modes.index(b.get("transform", "normal")))
        else:
            o.bool(b.get("inheritRotation", True)); o.bool(b.get("inheritScale", True))
        o.int(0x9BE08BFF)  # nonessential bone colour

    def write_slots():
        o.varint(len(slots))
        for s in m["slots"]:
            o.string(s["name"]); o.varint(bones.index(s["bone"])); o.color(s.get("color", "ffffffff"))
            if v36:
                if "dark" in s:
                    o.color(s["dark"], alpha=False)
                else:
                    o.int(-1)
            o.string(s.get("attachment"))
            o.varint(["normal", "additive", "multiply", "screen"].index(s.get("blend", "normal")))

    def write_ik():
        o.varint(len(m.get("ik", [])))
        for c in m.get("ik", []):
            o.string(c["name"])
            if v36: o.varint(c.get("order", 0))
            o.varint(len(c["bones"]))
            for b in c["bones"]: o.varint(bones.index(b))
            o.varint(bones.index(c["target"])); o.float(c.get("mix", 1)); o.sbyte(1 if c.get("bendPositive", True) else -1)

    def write_transform():
        o.varint(len(m.get("transform", [])))
        for c in m.get("transform", []):
            o.string(c["name"])
            if v36: o.varint(c.get("order", 0))
            if v32:
                o.varint(bones.index(c["bone"]))
            else:
                o.varint(len(c["bones"]))
                for b in c["bones"]: o.varint(bones.index(b))
            o.varint(bones.index(c["target"]))
            if v36: o.bool(c.get("local", False)); o.bool(c.get("relative", False))
            for key, default in (("rotation", 0), ("x", 0), ("y", 0), ("scaleX", 0), ("scaleY", 0), ("shearY", 0),
                                 ("rotateMix", 1), ("translateMix", 1), ("scaleMix", 1), ("shearMix", 1)):
                o.float(c.get(key, default))

    def write_path():
        o.varint(len(m.get("path", [])))
        for c in m.get("path", []):
            o.string(c["name"])
            if v36: o.varint(c.get("order", 0))
            o.varint(len(c["bones"]))
            for b in c["bones"]: o.varint(bones.index(b))
            o.varint(slots.index(c["target"]))
            o.varint(["fixed", "percent"].index(c.get("positionMode", "percent")))
            o.varint(["length", "fixed", "percent"].index(c.get("spacingMode", "length")))
            o.varint(["tangent", "chain", "chainScale"].index(c.get("rotateMode", "tangent")))
            for key, default in (("rotation", 0), ("position", 0), ("spacing", 0), ("rotateMix", 1), ("translateMix", 1)):
                o.float(c.get(key, default))

    if v32:
        write_ik(); write_transform(); write_slots()
    else:
        write_slots(); write_ik(); write_transform(); write_path()

    def vertex_block(values, n):
        if len(values) == 2 * n:
            if not v32: o.bool(False)
            for v in values: o.float(v)
            return
        if not v32: o.bool(True)
        i = 0
        while i < len(values):
            count = values[i]; i += 1
            o.float(count) if v32 else o.varint(count)
            for _ in range(count):
                o.float(values[i]) if v32 else o.varint(values[i])
                o.float(values[i + 1]); o.float(values[i + 2]); o.float(values[i + 3]); i += 4

    def attachment(key, a):
        name = a.get("name", key)
        o.string(None if name == key else name)
        kind = a.get("type", "region")
        path = a.get("path", name)
        if v32:
            weighted = kind == "weightedmesh"
            o.varint({"region": 0, "boundingbox": 1, "mesh": 2, "weightedmesh": 3}[kind])
        else:
            o.byte({"region": 0, "boundingbox": 1, "mesh": 2, "linkedmesh": 3, "path": 4, "clipping": 6}[kind])
        if kind == "region":
            o.string(None if path == name else path)
            for k, d in (("rotation", 0), ("x", 0), ("y", 0), ("scaleX", 1), ("scaleY", 1), ("width", 32), ("height", 32)):
                o.float(a.get(k, d))
            o.color(a.get("color", "ffffffff"))
        elif kind == "boundingbox":
            if v32:
                o.varint(len(a["vertices"]))
                for v in a["vertices"]: o.float(v)
            else:
                o.varint(a["vertexCount"]); vertex_block(a["vertices"], a["vertexCount"])
            o.int(0)
        elif kind in ("mesh", "weightedmesh"):
            o.string(None if path == name else path); o.color(a.get("color", "ffffffff"))
            n = len(a["uvs"]) // 2
            o.varint(n)
            for v in a["uvs"]: o.float(v)
            o.shorts(a["triangles"])
            if v32 and not weighted:
                for v in a["vertices"]: o.float(v)
            else:
                vertex_block(a["vertices"], n)
            o.varint(a.get("hull", 0) // 2)
            o.shorts(a.get("edges", [])); o.float(a.get("width", 32)); o.float(a.get("height", 32))
        elif kind == "linkedmesh":
            o.string(None if path == name else path); o.color(a.get("color", "ffffffff"))
            o.string(a.get("skin")); o.string(a["parent"]); o.bool(a.get("deform", True))
            o.float(a.get("width", 32)); o.float(a.get("height", 32))
        elif kind == "path":
            o.bool(a.get("closed", False)); o.bool(a.get("constantSpeed", True)); o.varint(a["vertexCount"])
            vertex_block(a["vertices"], a["vertexCount"])
            for v in a["lengths"][:a["vertexCount"] // 3]: o.float(v)
            o.int(0)
        elif kind == "clipping":
            o.varint(slots.index(a["end"])); o.varint(a["vertexCount"]); vertex_block(a["vertices"], a["vertexCount"])
            o.int(0)

    def skin(s):
        o.varint(len(s))
        for slot_name, atts in s.items():
            o.varint(slots.index(slot_name)); o.varint(len(atts))
            for key, a in atts.items():
                o.string(key); attachment(key, a)

    skins = m["skins"]
    skin(skins.get("default", {}))
    others = [(k, v) for k, v in skins.items() if k != "default"]
    o.varint(len(others))
    for k, v in others:
        o.string(k); skin(v)
    skin_names = ["default"] + [k for k, _ in others]

    events = list(m.get("events", {}).items())
    o.varint(len(events))
    for name, e in events:
        o.string(name); o.zigzag(e.get("int", 0)); o.float(e.get("float", 0)); o.string(e.get("string"))

    def curve(frame):
        c = frame.get("curve")
        if c == "stepped":
            o.byte(1)
        elif isinstance(c, list):
            o.byte(2)
            for v in c: o.float(v)
        else:
            o.byte(0)

    def frames(list_, values):
        o.varint(len(list_))
        for i, f in enumerate(list_):
            o.float(f.get("time", 0)); values(f)
            if i < len(list_) - 1: curve(f)

    anims = list(m.get("animations", {}).items())
    o.varint(len(anims))
    for name, a in anims:
        o.string(name)
        slot_tl = a.get("slots", {})
        o.varint(len(slot_tl))
        for slot_name, tls in slot_tl.items():
            o.varint(slots.index(slot_name)); o.varint(len(tls))
            for kind, fl in tls.items():
                if kind == "attachment":
                    o.byte(4 if v32 else 0); o.varint(len(fl))
                    for f in fl:
                        o.float(f.get("time", 0)); o.string(f.get("name"))
                elif kind == "color":
                    o.byte(5 if v32 else 1); frames(fl, lambda f: o.color(f["color"]))
                elif kind == "twoColor":
                    o.byte(2); frames(fl, lambda f: (o.color(f["light"]), o.color(f["dark"], alpha=False)))
        bone_tl = a.get("bones", {})
        o.varint(len(bone_tl))
        for bone_name, tls in bone_tl.items():
            o.varint(bones.index(bone_name)); o.varint(len(tls))
            for kind, fl in tls.items():
                o.byte(["rotate", "translate", "scale", "shear"].index(kind))
                if kind == "rotate":
                    frames(fl, lambda f: o.float(f.get("angle", 0)))
                else:
                    frames(fl, lambda f: (o.float(f.get("x", 0)), o.float(f.get("y", 0))))
        ik_names = [c["name"] for c in m.get("ik", [])]
        o.varint(len(a.get("ik", {})))
        for cname, fl in a.get("ik", {}).items():
            o.varint(ik_names.index(cname))
            frames(fl, lambda f: (o.float(f.get("mix", 1)), o.sbyte(1 if f.get("bendPositive", True) else -1)))
        tc_names = [c["name"] for c in m.get("transform", [])]
        o.varint(len(a.get("transform", {})))
        for cname, fl in a.get("transform", {}).items():
            o.varint(tc_names.index(cname))
            frames(fl, lambda f: [o.float(f.get(k, 1)) for k in ("rotateMix", "translateMix", "scaleMix", "shearMix")])
        if not v32:
            pc_names = [c["name"] for c in m.get("path", [])]
            o.varint(len(a.get("paths", {})))
            for cname, tls in a.get("paths", {}).items():
                o.varint(pc_names.index(cname)); o.varint(len(tls))
                for kind, fl in tls.items():
                    o.byte(["position", "spacing", "mix"].index(kind))
                    if kind == "mix":
                        frames(fl, lambda f: (o.float(f.get("rotateMix", 1)), o.float(f.get("translateMix", 1))))
                    else:
                        frames(fl, lambda f, k=kind: o.float(f.get(k, 0)))
        deform = a.get("ffd" if v32 else "deform", {})
        o.varint(len(deform))
        for skin_name, slot_map in deform.items():
            o.varint(skin_names.index(skin_name)); o.varint(len(slot_map))
            for slot_name, att_map in slot_map.items():
                o.varint(slots.index(slot_name)); o.varint(len(att_map))
                for att_name, fl in att_map.items():
                    o.string(att_name)

                    def deform_values(f):
                        values = f.get("vertices")
                        if not values:
                            o.varint(0)
                            return
                        o.varint(len(values)); o.varint(f.get("offset", 0))
                        for v in values: o.float(v)
                    frames(fl, deform_values)
        draw = a.get("drawOrder", [])
        o.varint(len(draw))
        for f in draw:
            o.float(f.get("time", 0))
            offsets = f.get("offsets", [])
            o.varint(len(offsets))
            for off in offsets:
                o.varint(slots.index(off["slot"])); o.varint(off.get("offset", 0))
        ev = a.get("events", [])
        event_names = [n for n, _ in events]
        o.varint(len(ev))
        for f in ev:
            o.float(f.get("time", 0)); o.varint(event_names.index(f["name"]))
            data = m["events"][f["name"]]
            o.zigzag(f.get("int", data.get("int", 0))); o.float(f.get("float", data.get("float", 0)))
            o.bool("string" in f)
            if "string" in f: o.string(f["string"])
    return bytes(o.b)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../tests/data/spine")
    os.makedirs(out, exist_ok=True)
    for version in VERSIONS:
        m = for_version(version)
        stem = os.path.join(out, "fixture-" + VERSIONS[version])
        with open(stem + ".json", "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")
        with open(stem + ".skel", "wb") as f:
            f.write(write_skel(m, version))


if __name__ == "__main__":
    main()
