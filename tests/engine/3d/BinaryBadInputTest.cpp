// Hostile ".c3b" input: every prefix of each fixture and random byte flips run every section
// request; a cut section never reports success.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "engine/3d/Bundle3D.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace engine {
namespace {

using namespace test3d;

// Runs every request; answers whether the fixture's own section was read whole.
using Probe = std::function<bool(Bundle3D&)>;

// The answers of the six fixed requests are dropped on purpose: damaged data may pass or fail
// them, but they must return. The probe runs last on the same bundle, so its section is also read
// after other requests have moved through the file.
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
    std::string name;
    Bytes file;
    Probe probe;
};

std::vector<Fixture> fixtures() {
    // The "nodes" probe also counts the skeletons, because loadNodes still answers true when it
    // drops a root it could not read.
    const std::map<std::string, Probe> probes = {
        {"mesh", [](Bundle3D& b) { MeshDatas m; return b.loadMeshDatas(m); }},
        {"compact", [](Bundle3D& b) { MeshDatas m; return b.loadMeshDatas(m); }},
        {"nodes", [](Bundle3D& b) { NodeDatas n; return b.loadNodes(n) && n.skeleton.size() == 1; }},
        {"skin", [](Bundle3D& b) { SkinData s; return b.loadSkinData("", &s); }},
        {"clip", [](Bundle3D& b) { Animation3DData a; return b.loadAnimationData("c", &a); }},
        {"materials", [](Bundle3D& b) { MaterialDatas m; return b.loadMaterials(m); }},
    };
    std::vector<Fixture> all;
    // A sample whose name has no probe makes at() throw, so a new binary sample needs an entry in
    // the map above.
    for (auto& [name, file] : binarySamples()) all.push_back({name, file, probes.at(name)});
    return all;
}

TEST(BinaryBadInput, EveryPrefixFailsTheCutSection) {
    for (const Fixture& f : fixtures()) {
        Bundle3D whole;
        ASSERT_TRUE(whole.load(writeTemp("whole-" + f.name + ".c3b", f.file))) << f.name;
        ASSERT_TRUE(runAll(whole, f.probe)) << f.name;
        // The fixture's section is the last one: any cut inside the file cuts it.
        for (size_t size = 0; size < f.file.size(); ++size) {
            // A fresh bundle is needed for each size: the temp path stays the same, and a bundle
            // asked for the path it already holds does not read the file again.
            Bundle3D bundle;
            const Bytes prefix(f.file.begin(), f.file.begin() + size);
            // A prefix that load refuses counts as a pass; the others must fail at the section
            // request.
            if (!bundle.load(writeTemp("cut-" + f.name + ".c3b", prefix))) continue;
            EXPECT_FALSE(runAll(bundle, f.probe)) << f.name << " cut at " << size;
        }
    }
}

TEST(BinaryBadInput, RandomByteFlipsRunClean) {
    // The fixed seed gives the same flips on every run, so a failing round can be repeated.
    std::mt19937 random(37);
    for (const Fixture& f : fixtures())
        for (int round = 0; round < 300; ++round) {
            Bytes file = f.file;
            // Rounds make 1, 2, 3, 4, 1... flips. The XOR mask lies in 1..255, so no single flip
            // leaves its byte as it was.
            for (int flips = 1 + round % 4; flips > 0; --flips) file[random() % file.size()] ^= uint8_t(1 + random() % 255);
            Bundle3D bundle;
            if (bundle.load(writeTemp("flip-" + f.name + ".c3b", file))) runAll(bundle, f.probe);
        }
}

}  // namespace
}  // namespace engine
