// Hostile ".c3t" and OBJ input: every prefix and random byte flips run every request clean, and
// every prefix of a text model says where its JSON stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/3d/Bundle3D.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

using namespace test3d;

// Feeds damaged text models and OBJ files to Bundle3D. Each text sample is first loaded intact and
// put through runAll, then each shorter prefix must be refused with one error line, then 400
// copies with flipped bytes are tried, and runAll follows only where load still succeeds. The OBJ
// test checks no results, so it fails only when a call crashes or throws.
void runAll(Bundle3D& bundle) {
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
    bundle.loadAnimationData("run", &clip);
}

std::string flipped(std::string text, std::mt19937& random, int flips) {
    // The XOR value is 1 to 255, not 0, so a flip changes its byte, though a later flip can hit
    // the same byte and undo it. The text must not be empty, since its size is the divisor.
    for (; flips > 0; --flips) text[random() % text.size()] ^= char(1 + random() % 255);
    return text;
}

TEST(TextBadInput, PrefixesNeverLoadAndFlipsRunClean) {
    // The fixed seed gives the same flips on each run, so a failing round can be repeated.
    std::mt19937 random(37);
    for (const auto& [name, text] : textSamples()) {
        Bundle3D whole;
        ASSERT_TRUE(whole.load(writeTempText("whole.c3t", text))) << name;
        runAll(whole);
        // Starts with an empty file and stops one byte short of the whole text, which must load.
        for (size_t size = 0; size < text.size(); ++size) {
            Bundle3D bundle;
            const std::string path = writeTempText("cut.c3t", text.substr(0, size));
            testing::CapturedErrors errors;
            EXPECT_FALSE(bundle.load(path)) << name << " cut at " << size;
            // One line says where the reader stopped, at or before the cut.
            ASSERT_EQ(errors.lines().size(), 1u) << name << " cut at " << size << "\n" << errors.joined();
            const std::string& line = errors.lines()[0];
            unsigned row = 0, column = 0;
            std::size_t byte = 0;
            // The scan starts just past the path, and min keeps that start inside a line shorter
            // than the path.
            EXPECT_EQ(std::sscanf(line.c_str() + std::min(line.size(), path.size()), ", line %u, column %u (byte %zu): found",
                                  &row, &column, &byte),
                      3)
                << line;
            EXPECT_EQ(line.rfind(path, 0), 0u) << line;
            EXPECT_LE(byte, size) << line;
            EXPECT_NE(line.find(", expected "), std::string::npos) << line;
        }
        for (int round = 0; round < 400; ++round) {
            Bundle3D bundle;
            // One to three bytes change per round; the text may still be valid, so the result of
            // load is not asserted.
            if (bundle.load(writeTempText("flip.c3t", flipped(text, random, 1 + round % 3)))) runAll(bundle);
        }
    }
}

TEST(TextBadInput, ObjPrefixesAndFlipsRunClean) {
    std::mt19937 random(37);
    writeTempText("objbad/fuzz.mtl", kMtlSample);
    const std::string obj = objSample();
    bool hasNormals = false;
    // Unlike the text model loop, this one includes the uncut file.
    for (size_t size = 0; size <= obj.size(); ++size) {
        const std::string path = writeTempText("objbad/cut.obj", obj.substr(0, size));
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        Bundle3D().loadObj(meshes, materials, nodes, path);
        Bundle3D::getTrianglesList(path, true, &hasNormals);
    }
    for (int round = 0; round < 400; ++round) {
        writeTempText("objbad/fuzz.mtl", flipped(kMtlSample, random, 1));
        const std::string path = writeTempText("objbad/flip.obj", flipped(obj, random, 1 + round % 3));
        Bundle3D::getTrianglesList(path, round % 2 == 0, &hasNormals);
    }
}

}  // namespace
}  // namespace engine
