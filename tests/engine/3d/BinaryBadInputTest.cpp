// Hostile ".c3b" input: every prefix of each fixture and random byte flips run every section
// request; a cut section never reports success.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/3d/Bundle3D.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace engine {
namespace {

using namespace test3d;

// Runs every request; answers whether the fixture's own section was read whole.
using Probe = std::function<bool(Bundle3D&)>;

bool runAll(Bundle3D& bundle, const Probe& probe) {
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes, extra;
    extra.isExtraSkin = true;
    SkinData skin;
    Animation3DData clip;
    bundle.loadMeshDatas(meshes);
    bundle.loadMaterials(materials);
    bundle.loadNodes(nodes);
    bundle.loadNodes(extra, true);
    bundle.loadSkinData("", &skin);
    bundle.loadAnimationData("", &clip);
    return probe(bundle);
}

struct Fixture {
    const char* name;
    Bytes file;
    Probe probe;
};

std::vector<Fixture> fixtures() {
    Writer mesh;
    mesh.u32(1).u32(2).u32(3).str("GL_FLOAT").str("VERTEX_ATTRIB_POSITION").u32(2).str("GL_FLOAT")
        .str("VERTEX_ATTRIB_TEX_COORD").u32(10).floats({0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    mesh.u32(1).u32(2).u32(0).u32(1).u32(1).floats({1, 2, 3, 4, 5, 6});
    writeParts(mesh, 17, {{"a", {0, 1, 1}}, {"b", {1, 0, 0}}});
    Writer compact;
    compact.u32(1).floats({10, 10, 10, 0, 0, 0, 1}).u8(2).u32(3).u32(3).u8(7).u8(0).u32(3).u8(7).u8(6).u32(2).u8(7).u8(2);
    compact.u32(2).u8(1);
    for (int i = 0; i < 2 * 8; ++i) compact.u8(uint8_t(i * 37));
    for (int i = 0; i < 2; ++i) compact.u8(100).u8(100).u8(0).u8(0).u8(1).u8(2).u8(0).u8(0);
    writeParts(compact, 9, {{"p", {0, 1, 0}}});
    Writer nodes;
    nodes.u32(2).str("root").str("bone").u32(1).u16(0).u8(0).mat(Mat4()).u32(1);
    nodes.str("m").str("t").u32(1).f32(1).u16(1).floats({1, 0, 0, 0, 1, 0, 0, 0, 1}).u32(5).u32(1).u32(1).u32(9);
    nodes.u32(1).u16(1).u8(1).mat(Mat4()).u32(0).u32(0);
    Writer skin;
    skin.str("x").mat(Mat4()).u32(1).str("a").mat(Mat4()).str("r").mat(Mat4()).u32(1).str("a").str("r").mat(Mat4());
    Writer clip;
    clip.str("c").u16(300).f32(1).f32(1).u32(1).str("bone").u32(2);
    clip.u16(0).u8(15).u32(0).u8(0).u32(1).u32(1).u32(1).u32(2).f32(0.5f);
    clip.u16(299).u8(1).u32(7).u8(9);
    Writer materials;
    materials.u32(1).str("m");
    for (int i = 0; i < 14; ++i) materials.f32(1);
    materials.u32(1).str("t").str("tex/a.png").floats({0, 0, 1, 1}).str("DIFFUSE").str("REPEAT").str("REPEAT");
    return {
        {"mesh", c3bFile(0, 17, {{Bundle3D::kModelAABB, "b", Writer().u8(0).bytes}, {Bundle3D::kMeshes, "m", mesh.bytes}}),
         [](Bundle3D& b) { MeshDatas m; return b.loadMeshDatas(m); }},
        {"compact", c3bFile(1, 9, {{Bundle3D::kMeshes, "m", compact.bytes}}),
         [](Bundle3D& b) { MeshDatas m; return b.loadMeshDatas(m); }},
        {"nodes", c3bFile(1, 9, {{Bundle3D::kNodes, "n", nodes.bytes}}),
         [](Bundle3D& b) { NodeDatas n; return b.loadNodes(n) && n.skeleton.size() == 1; }},
        {"skin", c3bFile(0, 9, {{Bundle3D::kSkin, "s", skin.bytes}}),
         [](Bundle3D& b) { SkinData s; return b.loadSkinData("", &s); }},
        {"clip", c3bFile(1, 9, {{Bundle3D::kAnimation, "canimation", clip.bytes}}),
         [](Bundle3D& b) { Animation3DData a; return b.loadAnimationData("c", &a); }},
        {"materials", c3bFile(0, 9, {{Bundle3D::kMaterials, "m", materials.bytes}}),
         [](Bundle3D& b) { MaterialDatas m; return b.loadMaterials(m); }},
    };
}

TEST(BinaryBadInput, EveryPrefixFailsTheCutSection) {
    for (const Fixture& f : fixtures()) {
        Bundle3D whole;
        ASSERT_TRUE(whole.load(writeTemp(std::string("whole-") + f.name + ".c3b", f.file))) << f.name;
        ASSERT_TRUE(runAll(whole, f.probe)) << f.name;
        // The fixture's section is the last one: any cut inside the file cuts it.
        for (size_t size = 0; size < f.file.size(); ++size) {
            Bundle3D bundle;
            const Bytes prefix(f.file.begin(), f.file.begin() + size);
            if (!bundle.load(writeTemp(std::string("cut-") + f.name + ".c3b", prefix))) continue;
            EXPECT_FALSE(runAll(bundle, f.probe)) << f.name << " cut at " << size;
        }
    }
}

TEST(BinaryBadInput, RandomByteFlipsRunClean) {
    std::mt19937 random(37);
    for (const Fixture& f : fixtures())
        for (int round = 0; round < 300; ++round) {
            Bytes file = f.file;
            for (int flips = 1 + round % 4; flips > 0; --flips) file[random() % file.size()] ^= uint8_t(1 + random() % 255);
            Bundle3D bundle;
            if (bundle.load(writeTemp(std::string("flip-") + f.name + ".c3b", file))) runAll(bundle, f.probe);
        }
}

}  // namespace
}  // namespace engine
