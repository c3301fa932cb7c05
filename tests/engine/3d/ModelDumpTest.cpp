// The dump tool on fixtures of each file kind and of every version gate of the binary format.
#include <gtest/gtest.h>

#include "engine/3d/Bundle3D.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tools/ModelDump.h"

namespace engine {
namespace {

using namespace test3d;

// Meshes, nodes and one clip in the layout of (major, minor).
Bytes gatedFile(uint8_t major, uint8_t minor) {
    // Minors 1 and 2 store the attribute as numbers and put the indices right after the vertices.
    // With no part list there is neither an id nor a box in the file, so the expected sub-mesh is
    // "" and its box has to come from the positions.
    const bool legacy = minor == 1 || minor == 2;
    Writer mesh;
    if (legacy) {
        mesh.u32(1).u32(0).u32(3).u32(9).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).u32(3).u16(0).u16(1).u16(2);
    } else {
        mesh.u32(1);
        if (major) mesh.floats({4, 4, 4, 0, 0, 0, 1}).u8(1);
        mesh.u32(1).u32(3);
        // A compact file spends one byte each on type and attribute where a plain file spells out
        // both names; either way the dump must show [0:3].
        if (major) mesh.u8(7).u8(0); else mesh.str("GL_FLOAT").str("VERTEX_ATTRIB_POSITION");
        if (major) {
            mesh.u32(3);
            // This byte exists from minor 9 on. Version 2.6 goes without it, yet its records are
            // packed alike and its expected dump equals that of 1.9.
            if (minor >= 9) mesh.u8(0 + 1);
            // Layout 1 without a normal: 30 position bits and one 22-bit UV pair per record, but
            // these meshes carry no UV attribute: one UV set is still stored.
            for (int v = 0; v < 3; ++v) {
                BitPacker bits;
                // The fields add up to 3 * 10 + 2 * 11 = 52 bits, and a new packer per vertex pads
                // the record to 7 whole bytes. The UV pair adds two floats to a position, so the
                // dump shows 3 * 5 = 15 floats, which at the declared size of 3 count as 5
                // vertices.
                bits.put(v, 10), bits.put(v, 10), bits.put(v, 10), bits.put(0, 11), bits.put(0, 11);
                mesh.raw(bits.bytes);
            }
        } else {
            mesh.u32(9).floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
        }
        if (minor >= 16) mesh.u32(0);
        // From minor 6 the box is stored with the part. The compact cases depend on that: their
        // packed positions have equal x, y and z and could not produce (1 1 0).
        writeParts(mesh, minor, {{"part", {0, 1, 2}, {0, 0, 0, 1, 1, 0}}});
    }
    Writer clip;
    // Minors 3 and 4 have one more u32 before the clip name. A reader that missed it would take
    // this 1 for the length of "walk".
    if (minor == 3 || minor == 4) clip.u32(1);
    clip.str("walk");
    if (major) clip.u16(30).f32(1).f32(1); else clip.f32(1);
    clip.u32(1).str("bone").u32(1);
    // Frame 15 of 30 and time 0.5 of a length of 1 are the same moment in the two encodings.
    if (major) clip.u8(15); else clip.f32(0.5f);
    // From minor 4 a byte tells which channels the key holds, here the rotation alone, hence "r1
    // s0 t0". Older keys have no such byte and must carry all three.
    if (minor >= 4) clip.u8(1);
    if (major) clip.u32(0).u8(0); else clip.floats({0, 0, 0, 1});
    if (minor < 4) { if (major) clip.u32(0).u32(0); else clip.floats({1, 1, 1, 0, 0, 0}); }
    std::vector<Section> sections;
    // The byte 0 means that no model box follows, so the dump's "meshes: 1" line ends without one.
    if (minor >= 17) sections.push_back({Bundle3D::kModelAABB, "box", Writer().u8(0).bytes});
    sections.push_back({Bundle3D::kMeshes, "mesh", mesh.bytes});
    sections.push_back({Bundle3D::kAnimation, "walkanimation", clip.bytes});
    return c3bFile(major, minor, sections);
}

TEST(ModelDump, EveryVersionGateOfTheBinaryFormat) {
    struct Case { uint8_t major, minor; std::string meshes; } cases[] = {
        {0, 1, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 2, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 3, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 4, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 5, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 6, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 10, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 16, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {0, 17, "mesh 0: attributes 1 [0:3] floats 9 vertices 3\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {1, 9, "mesh 0: attributes 1 [0:3] floats 15 vertices 5\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {2, 6, "mesh 0: attributes 1 [0:3] floats 15 vertices 5\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
        {3, 17, "mesh 0: attributes 1 [0:3] floats 15 vertices 5\n  sub-mesh \"part\" indices 3 box (0 0 0)-(1 1 0)\n"},
    };
    // The whole dump is not compared, just the parts that depend on the version, so a failure
    // prints the dump for context.
    for (const Case& c : cases) {
        const std::string name = "dump" + std::to_string(c.major) + "_" + std::to_string(c.minor) + ".c3b";
        const std::string dump = tools::dumpModel(writeTemp(name, gatedFile(c.major, c.minor)));
        const std::string version = std::to_string(c.major) + "." + std::to_string(c.minor);
        EXPECT_NE(dump.find("type: \"model_animation\"\nversion: " + version + "\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("meshes: 1\n" + c.meshes), std::string::npos) << version << "\n" << dump;
        const std::string clip = c.minor >= 4 ? "clip: 1 s; bone r1 s0 t0\n" : "clip: 1 s; bone r1 s1 t1\n";
        EXPECT_NE(dump.find(clip), std::string::npos) << version << "\n" << dump;
    }
}

TEST(ModelDump, TextAndObjFiles) {
    // Sub-mesh "q" has no "aabb" in the sample, so its expected box shrinks to vertex 1, the one
    // it uses.
    const std::string text = tools::dumpModel(writeTempText("dump/model.c3t", textSamples()[0].second));
    EXPECT_EQ(text, "type: \"model_animation\"\nversion: 1.10\nmeshes: 1 box (0 0 0)-(1 1 1)\n"
                    "mesh 0: attributes 2 [0:3 2:2] floats 10 vertices 2 blend shapes 1\n"
                    "  sub-mesh \"p\" indices 3 box (0 0 0)-(1 1 1)\n  sub-mesh \"q\" indices 1 box (1 1 1)-(1 1 1)\n"
                    "materials: 1\nnodes:\n  \"root\" at (0 0 0) part p/m bones 1\n    \"kid\" at (0 0 0)\nskeleton:\n"
                    "clip: 1 s; b r1 s1 t1\n");
    // The library has to lie beside the model under the name that objSample gives it, or the two
    // materials would be missing.
    writeTempText("dump/fuzz.mtl", kMtlSample);
    const std::string obj = tools::dumpModel(writeTempText("dump/shapes.obj", objSample()));
    // The first mesh has 6 vertices of 3 + 3 + 2 floats, 48 in all: its second face names bare
    // positions, so corners 1 and 3 are not shared with the first face. That face has no material
    // and sorts first, as sub-mesh "0".
    EXPECT_EQ(obj, "type: \"\"\nmeshes: 2\nmesh 0: attributes 3 [0:3 6:3 2:2] floats 48 vertices 6\n"
                   "  sub-mesh \"0\" indices 3 box (0 0 0)-(0 1 1)\n  sub-mesh \"1\" indices 3 box (0 0 0)-(1 1 0)\n"
                   "mesh 1: attributes 2 [0:3 6:3] floats 18 vertices 3\n  sub-mesh \"2\" indices 3 box (0 0 0)-(1 1 1)\n"
                   "materials: 2\nnodes:\n  \"a\" at (0 0 0) part 0/ bones 0 part 1/0 bones 0\n"
                   "  \"b\" at (0 0 0) part 2/ bones 0\nskeleton:\n");
}

}  // namespace
}  // namespace engine
