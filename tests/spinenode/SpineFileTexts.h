#pragma once
// Hand-made Spine files as text: the atlas of a 64 x 64 page whose 32 x 32 region "red" sits
// at its top-left corner, and one-bone skeletons in JSON and binary form whose slot shows the
// region centred on the bone. No GL: the end-to-end tests write them into game roots too.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/spine/SpineTestSupport.h"

namespace spinetest {

struct SkeletonShape {
    float boneRotation = 0;
    float boneX = 16, boneY = 16;
    int slots = 1;                 // slot i shows the region under the name "red"
    std::string clip;              // vertices of a clipping attachment in a first slot, or empty
    std::string version = "3.6.53";
    std::string animations = R"("idle":{})";
    std::string events;  // the members of the JSON "events" table, or empty
    std::string bones;   // more bones after "arm" (JSON objects, each with a leading comma)
    std::string ik;      // the members of the JSON "ik" list, or empty
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string spineAtlasText(const std::string& page = "page.png") {
    return page +
           "\nsize: 64,64\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
           "red\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n";
}

inline std::string spineJson(const SkeletonShape& shape) {
    std::string slots, skin;
    if (!shape.clip.empty()) {
        slots += R"({"name":"clipSlot","bone":"root","attachment":"clip"},)";
        skin += R"("clipSlot":{"clip":{"type":"clipping","end":"s0","vertexCount":4,"vertices":[)" + shape.clip + "]}},";
    }
    for (int i = 0; i < shape.slots; ++i) {
        const std::string name = "s" + std::to_string(i);
        slots += (i ? "," : "") + std::string(R"({"name":")") + name + R"(","bone":"arm","attachment":"red"})";
        skin += (i ? "," : "") + std::string(R"(")") + name + R"(":{"red":{"width":32,"height":32}})";
    }
    char bone[160];
    std::snprintf(bone, sizeof bone, R"({"name":"arm","parent":"root","x":%g,"y":%g,"rotation":%g})", shape.boneX,
                  shape.boneY, shape.boneRotation);
    return R"({"skeleton":{"hash":"hash36","spine":")" + shape.version +
           R"(","width":32,"height":32},"bones":[{"name":"root"},)" + bone + shape.bones + R"(],"slots":[)" + slots +
           R"(],"skins":{"default":{)" + skin + R"(}},"animations":{)" + shape.animations + "}" +
           (shape.events.empty() ? "" : R"(,"events":{)" + shape.events + "}") +
           (shape.ik.empty() ? "" : R"(,"ik":[)" + shape.ik + "]") + "}";
}

// The same one-slot skeleton in the 3.6 binary layout (nonessential data included).
inline std::string spineSkel(const SkeletonShape& shape) {
    spine::test::Bytes o;
    o.str("hashskel").str(shape.version.c_str()).f32(32).f32(32).boolean(true).str("images/");
    o.varint(2);
    o.str("root").floats({0, 0, 0, 1, 1, 0, 0, 0}).varint(0).i32(0x9BE08BFF);
    o.str("arm").varint(0).floats({shape.boneRotation, shape.boneX, shape.boneY, 1, 1, 0, 0, 0}).varint(0).i32(0x9BE08BFF);
    o.varint(1).str("s0").varint(1).i32(0xFFFFFFFF).i32(0xFFFFFFFF).str("red").varint(0);
    o.varint(0).varint(0).varint(0);  // ik, transform, path constraints
    // Default skin: slot 0, one region "red" (name and path as the key).
    o.varint(1).varint(0).varint(1).str("red").str(nullptr).byte(0).str(nullptr);
    o.floats({0, 0, 0, 1, 1, 32, 32}).i32(0xFFFFFFFF);
    o.varint(0);  // other skins
    o.varint(0);  // events
    o.varint(1).str("idle");
    for (int i = 0; i < 8; ++i) o.varint(0);  // slot, bone, ik, transform, path, deform, draw order, event timelines
    return o.b;
}

// The atlas and both skeleton forms of the default shape in the folder (the page image is
// the caller's).
inline void writeSpineTexts(const std::string& folder, const SkeletonShape& shape = {}) {
    writeText(folder + "/red.atlas", spineAtlasText());
    writeText(folder + "/red.json", spineJson(shape));
    writeText(folder + "/red.skel", spineSkel(shape));
}

}  // namespace spinetest
