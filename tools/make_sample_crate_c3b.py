#!/usr/bin/env python3
"""Writes sample/Resources/crate.c3b, the binary form of crate.c3t (particle scripts name models
as ".mesh" files, which load as ".c3b"): the model box, the mesh with its parts, the materials
and the node tree, in a version 0.17 file."""
import json
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
resources = os.path.join(here, "..", "sample", "Resources")
model = json.load(open(os.path.join(resources, "crate.c3t")))


class Section:
    def __init__(self):
        self.out = bytearray()

    def u8(self, v): self.out.extend(struct.pack("<B", v))
    def u16(self, v): self.out.extend(struct.pack("<H", v))
    def u32(self, v): self.out.extend(struct.pack("<I", v))
    def f32(self, *vs): self.out.extend(struct.pack("<%df" % len(vs), *vs))
    def text(self, s): self.u32(len(s)); self.out.extend(s.encode())


box = Section()
box.u8(1)
corners = [min(p["aabb"][i] for m in model["meshes"] for p in m["parts"]) for i in range(3)] + \
          [max(p["aabb"][i + 3] for m in model["meshes"] for p in m["parts"]) for i in range(3)]
box.f32(*corners)

meshes = Section()
meshes.u32(len(model["meshes"]))
for mesh in model["meshes"]:
    meshes.u32(len(mesh["attributes"]))
    for attribute in mesh["attributes"]:
        meshes.u32(attribute["size"])
        meshes.text(attribute["type"])
        meshes.text(attribute["attribute"])
    meshes.u32(len(mesh["vertices"]))
    meshes.f32(*mesh["vertices"])
    meshes.u32(0)  # no blend shapes
    meshes.u32(len(mesh["parts"]))
    for part in mesh["parts"]:
        meshes.text(part["id"])
        meshes.u32(len(part["indices"]))
        for index in part["indices"]:
            meshes.u16(index)
        meshes.f32(*part["aabb"])

materials = Section()
materials.u32(len(model["materials"]))
for material in model["materials"]:
    materials.text(material["id"])
    # ambient, diffuse, emissive, opacity, specular, shininess; then the specular factor
    materials.f32(1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, material["shininess"], material["specularFactor"])
    materials.u32(len(material["textures"]))
    for texture in material["textures"]:
        materials.text(texture["id"])
        materials.text(texture["filename"])
        materials.f32(0, 0, 1, 1)
        materials.text(texture["type"])
        materials.text(texture["wrapModeU"])
        materials.text(texture["wrapModeV"])

nodes = Section()


def node(record):
    nodes.text(record["id"])
    nodes.u8(1 if record.get("skeleton") else 0)
    nodes.f32(*record["transform"])
    nodes.u32(len(record.get("parts", [])))
    for part in record.get("parts", []):
        nodes.text(part["meshpartid"])
        nodes.text(part["materialid"])
        nodes.u32(0)  # bones
        nodes.u32(0)  # texture coordinate mappings
    nodes.u32(len(record.get("children", [])))
    for child in record.get("children", []):
        node(child)


nodes.u32(len(model["nodes"]))
for record in model["nodes"]:
    node(record)

# Magic, version 0.17, the reference table (id, type, offset), then the sections.
sections = [("box", 10, box.out), ("mesh", 34, meshes.out), ("materials", 16, materials.out), ("nodes", 2, nodes.out)]
head = Section()
head.out.extend(b"C3B\0")
head.u8(0)
head.u8(17)
head.u32(len(sections))
offset = len(head.out) + sum(4 + len(name) + 8 for name, _, _ in sections)
for name, kind, data in sections:
    head.text(name)
    head.u32(kind)
    head.u32(offset)
    offset += len(data)
for _, _, data in sections:
    head.out.extend(data)
open(os.path.join(resources, "crate.c3b"), "wb").write(head.out)
