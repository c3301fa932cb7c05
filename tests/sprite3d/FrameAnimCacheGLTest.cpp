// Captured palettes shared by key: records 103 store a capture in the render twin, records 110
// switch a mesh twin to one of its frames, removal spares what sprites hold, and the
// director's purge destroys the cache.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/3d/Sprite3DFrameData.h"
#include "platform/ByteCopy.h"
#include "sprite3d/BonesMatsDataCache.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/FrameAnimRecords.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"
#include "tests/engine/3d/MeshDrawSupport.h"
#include "tests/support/PurgeStepsNamed.h"

namespace engine::testing {
namespace {

using Rows = std::vector<std::vector<float>>;  // per mesh: its rows, 4 floats each

// A captured block of frames; frame f, mesh m, row r holds (f, m, r, 1).
std::vector<std::uint8_t> capturedBlock(int frameCount, const std::vector<std::uint32_t>& rowsPerMesh) {
    // Lays the block out frame by frame and, within a frame, mesh by mesh: a 4-byte row count,
    // then that many rows of 16 bytes. Two frames of {2, 1} rows take 2 * (4 + 32 + 4 + 16) = 112
    // bytes. The values name their own place, so a palette read from a wrong offset shows where it
    // came from.
    std::vector<std::uint8_t> block;
    const auto put = [&](const void* bytes, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        block.insert(block.end(), p, p + size);
    };
    for (int f = 0; f < frameCount; ++f)
        for (std::size_t m = 0; m < rowsPerMesh.size(); ++m) {
            // The count is written for a mesh with 0 rows as well, which keeps the meshes behind
            // it in step.
            put(&rowsPerMesh[m], 4);
            for (std::uint32_t r = 0; r < rowsPerMesh[m]; ++r) {
                const float row[4] = {float(f), float(m), float(r), 1};
                put(row, sizeof row);
            }
        }
    return block;
}

// Queues capture records and set records in the director's command buffer and reads the outcome on
// the render twin. Nothing queued can be checked until a frame has run.
class FrameAnimCacheTest : public MeshDrawTest {
protected:
    void TearDown() override {
        // The cache goes before the base fixture is taken down, so no entry carries over into the
        // next test.
        Sprite3DFrameAnimCache::destroyInstance();
        MeshDrawTest::TearDown();
    }
    ZQCommandBuffer& buffer() { return *director()->getCommandBuffer(); }
    Sprite3DFrameAnimCache* cache() { return Sprite3DFrameAnimCache::getInstance(); }
    void store(const std::string& key, int frameCount, const std::vector<std::uint32_t>& rowsPerMesh) {
        const std::vector<std::uint8_t> block = capturedBlock(frameCount, rowsPerMesh);
        // The record reserves room for the block and returns where it belongs; the bytes are
        // copied in afterwards. The mesh count is passed as 16 bits, the byte count as 32.
        std::uint8_t* payload = writeStoreCapturedFramesRecord(buffer(), key, cache()->getProxy(), frameCount,
                                                               std::uint16_t(rowsPerMesh.size()), std::uint32_t(block.size()));
        ASSERT_NE(payload, nullptr);
        copyBytes(payload, block.data(), block.size());
    }
    // meshIndex picks a mesh inside the capture and need not match the mesh that shows it: the
    // tests let one cube show the rows of mesh 0 or mesh 1.
    void show(Mesh* mesh, const std::string& key, int frame, int meshIndex) {
        ASSERT_TRUE(writeSetCapturedFrameRecord(buffer(), mesh->getProxy(), cache()->getProxy(), key, frame, meshIndex));
    }
    // The palette the mesh twin drew with in the last frame, as floats.
    std::vector<float> drawnPalette(Mesh* mesh) {
        // Draws a frame first, so the records queued so far have taken effect before the twin is
        // read.
        frameAt();
        return onTwin(mesh, [](MeshProxy& twin) {
            Sprite3DFrameData* frame = twin.getSharedMatrixPalette();
            // An empty result means the twin has no shared palette, or its draw command points at
            // other rows. Holding the frame is not enough; the draw must have used it.
            if (!frame || twin.getMainHolder().command.getMatrixPalette() != frame->getRows()) return std::vector<float>{};
            const float* first = &frame->getRows()->x;
            return std::vector<float>(first, first + 4 * frame->getRowCount());
        });
    }
    bool twinHas(const std::string& key) {
        // The lookup runs through mesh_'s twin, so mesh_ has to be loaded before this is called.
        return onTwin(mesh_, [this, key](MeshProxy&) { return cache()->getProxy()->find(key) != nullptr; });
    }
    Mesh* mesh_ = nullptr;
};

// Shows two valid frames, then asks for ones that do not exist. The capture has frames 0 and 1 and
// meshes 0 and 1, so 2 and -1 lie just outside on either side.
TEST_F(FrameAnimCacheTest, ACapturedFrameReplacesTheMeshPaletteAndRequestsThatFindNothingKeepIt) {
    mesh_ = loadCube(writeCubeC3t("capture.c3t", true));
    store("walk", 2, {2, 1});
    store("empty", 0, {2});
    show(mesh_, "walk", 1, 0);
    // Mesh 0 has two rows, so eight floats come back: (1, 0, 0, 1) and (1, 0, 1, 1).
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{1, 0, 0, 1, 1, 0, 1, 1})) << "frame 1 of mesh 0";
    show(mesh_, "walk", 0, 1);
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{0, 1, 0, 1})) << "frame 0 of mesh 1";

    struct Miss {
        const char* what;
        std::string key;
        int frame, mesh;
    };
    const Miss misses[] = {{"frame past the end", "walk", 2, 0}, {"negative frame", "walk", -1, 0},
                           {"mesh past the end", "walk", 0, 2},  {"negative mesh", "walk", 0, -1},
                           {"unknown key", "run", 0, 0},         {"capture without frames", "empty", 0, 0}};
    for (const Miss& miss : misses) {
        SCOPED_TRACE(miss.what);
        show(mesh_, miss.key, miss.frame, miss.mesh);
        EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{0, 1, 0, 1})) << "the mesh keeps the frame it showed";
    }
}

// Checks the sizes the two record handlers return and then the way of a key too long for a record.
TEST_F(FrameAnimCacheTest, RecordSizesFollowTheLayoutAndLongKeysTravelFitted) {
    std::vector<std::uint8_t> record(StoreCapturedFramesRecord::sizeFor(10));
    writeCommandField(record.data(), StoreCapturedFramesRecord::kCache, static_cast<Sprite3DFrameAnimCacheProxy*>(nullptr));
    writeCommandField(record.data(), StoreCapturedFramesRecord::kDataSize, std::int32_t(10));
    // The handler returns the size of the whole record: 280 bytes before the payload, then 10 data
    // bytes rounded up to 12.
    EXPECT_EQ(RCMD_StoreCapturedFrames_impl(record.data()), 280u + 12u) << "payload rounded up to 4";
    std::vector<std::uint8_t> set(SetCapturedFrameRecord::kSize);
    EXPECT_EQ(RCMD_SetCapturedFrame_impl(set.data()), 284u);

    // A 300-character key in a record arrives fitted, and a mesh finds it under the same key.
    mesh_ = loadCube(writeCubeC3t("capture_key.c3t", true));
    const std::string longKey(300, 'k');
    store(longKey, 1, {1});
    // A second capture under the first 255 characters, with two rows instead of one. If the long
    // key were simply cut off, the mesh would find this one and draw eight floats instead of four.
    store(std::string(255, 'k'), 1, {2});
    runFrameAndWait();
    EXPECT_TRUE(twinHas(fitFrameAnimCacheKey(longKey)));
    // The twin's find takes the key as given, so the unfitted key has no entry; fitting happens
    // where a record is written.
    EXPECT_FALSE(twinHas(longKey));
    show(mesh_, longKey, 0, 0);
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{0, 0, 0, 1})) << "not the capture under the first 255 characters";
}

// A skin without bones captures no rows: its frames are kept empty and the other meshes' rows
// follow them in the block.
TEST_F(FrameAnimCacheTest, AMeshWithoutRowsKeepsEmptyFramesBesideTheOthers) {
    mesh_ = loadCube(writeCubeC3t("bare.c3t", true));
    // Each frame now starts with a bare count of 0, directly followed by the count and rows of
    // mesh 1.
    store("bare", 2, {0, 2});
    show(mesh_, "bare", 1, 1);
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{1, 1, 0, 1, 1, 1, 1, 1}));
    const auto rowCounts = onTwin(mesh_, [this](MeshProxy&) {
        std::vector<int> counts;
        for (int frame = 0; frame < 2; ++frame)
            for (int mesh = 0; mesh < 2; ++mesh) counts.push_back(cache()->getProxy()->frameAt("bare", frame, mesh)->getRowCount());
        return counts;
    });
    // The order is frame 0 meshes 0 and 1, then frame 1. The empty frames must exist as objects,
    // since the lookup above goes straight through the returned pointer.
    EXPECT_EQ(rowCounts, (std::vector<int>{0, 2, 0, 2}));
}

// Captures twice under one key. The new frames replace the old in the cache, but a mesh goes on
// drawing the frame it holds until another set record reaches it.
TEST_F(FrameAnimCacheTest, ASecondCaptureReplacesTheFramesWhileAMeshKeepsTheOldOneUntilToldOtherwise) {
    mesh_ = loadCube(writeCubeC3t("recapture.c3t", true));
    store("idle", 1, {1});
    show(mesh_, "idle", 0, 0);
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{0, 0, 0, 1}));
    store("idle", 3, {2});
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{0, 0, 0, 1})) << "the mesh holds its own reference";
    // A count of 1 shows that the cache has let go of the old frame and the mesh is its last
    // holder.
    EXPECT_EQ(onTwin(mesh_, [](MeshProxy& twin) { return twin.getSharedMatrixPalette()->getReferenceCount(); }), 1);
    show(mesh_, "idle", 2, 0);
    EXPECT_EQ(drawnPalette(mesh_), (std::vector<float>{2, 0, 0, 1, 2, 0, 1, 1}));
}

// Goes through removal by key and by the empty key, on the game side and on the twin, with entries
// that are held and entries that are not.
TEST_F(FrameAnimCacheTest, RemovalSparesHeldCapturesAndAnEmptyKeyAlsoSweepsUnheldBones) {
    mesh_ = loadCube(writeCubeC3t("remove.c3t", true));
    Sprite3DFrameAnimCache* frames = cache();
    Sprite3DFrameDataGT* held = frames->getOrCreateFrameData("held", 1);
    // This extra reference stands for the sprite; removal takes an entry whose reference is the
    // cache's alone and spares one that somebody else holds.
    held->retain();  // a sprite shows it
    EXPECT_EQ(frames->getOrCreateFrameData("held", 3), held);
    EXPECT_EQ(held->meshCount, 3) << "an existing entry takes the new mesh count";
    for (const char* key : {"a", "b"}) frames->getOrCreateFrameData(key, 1);
    // Stores captures under the same three keys, so the twin has something to lose or keep along
    // with the game side.
    for (const char* key : {"held", "a", "b"}) store(key, 1, {1});
    auto* sharedBones = new BonesMatsData({"hip"});
    auto* lonelyBones = new BonesMatsData({"hip", "knee"});
    frames->getBonesCache()->addBonesMatsData("shared", sharedBones);  // the sprite keeps its reference
    frames->getBonesCache()->addBonesMatsData("lonely", lonelyBones);
    // Gives up the creating reference, which leaves the cache as the sole holder, so the sweep may
    // take it. "shared" keeps its reference until the end of the test.
    lonelyBones->release();
    runFrameAndWait();

    frames->removeFrameData("held");
    frames->removeFrameData("a");
    // The twin's entries go when the queued commands run, so the frame has to pass before twinHas
    // is asked.
    runFrameAndWait();
    EXPECT_EQ(frames->getFrameData("held"), held);
    EXPECT_EQ(frames->getFrameData("a"), nullptr);
    EXPECT_TRUE(twinHas("held"));
    EXPECT_FALSE(twinHas("a"));
    EXPECT_EQ(frames->getBonesCache()->size(), 2u) << "a key leaves the bones alone";

    // The empty key means everything not held: "b" and the lonely bones go, while "held" and the
    // shared bones stay.
    frames->removeFrameData("");
    runFrameAndWait();
    EXPECT_EQ(frames->getFrameData("b"), nullptr);
    EXPECT_FALSE(twinHas("b"));
    EXPECT_TRUE(twinHas("held"));
    EXPECT_EQ(frames->getBonesCache()->getBonesMatsData("shared"), sharedBones);
    EXPECT_EQ(frames->getBonesCache()->getBonesMatsData("lonely"), nullptr);

    // With the sprite's reference gone, the same call that spared the entry before now removes it
    // on both sides.
    held->release();  // the sprite is gone
    frames->removeFrameData("held");
    runFrameAndWait();
    EXPECT_EQ(frames->size(), 0u);
    EXPECT_FALSE(twinHas("held"));
    sharedBones->release();
}

// Runs the purge step registered for this cache and checks that a frame data held elsewhere
// outlives it.
TEST_F(FrameAnimCacheTest, TheDirectorsPurgeDestroysTheCacheButNotWhatASpriteHolds) {
    Sprite3DFrameAnimCache* first = cache();
    Sprite3DFrameDataGT* held = first->getOrCreateFrameData("walk", 2);
    held->retain();
    const auto steps = purgeStepsNamed("frame animation cache");
    ASSERT_EQ(steps.size(), 1u);
    steps[0].step(true);
    // peekInstance is used because it reports the absence; getInstance would create a new cache,
    // as the last check relies on.
    EXPECT_EQ(Sprite3DFrameAnimCache::peekInstance(), nullptr);
    runFrameAndWait();
    // Falls from 2 to 1: the cache's reference went with it, and the one taken above remains for
    // this test to release.
    EXPECT_EQ(held->getReferenceCount(), 1);
    EXPECT_EQ(held->meshCount, 2);
    EXPECT_EQ(cache()->getFrameData("walk"), nullptr) << "a new cache starts empty";
    held->release();
}

// Checks the hash against known FNV-1a results and then the fitting of keys around the limit of
// 255 characters.
TEST(FrameAnimCacheKey, LongKeysKeepTheirHeadAndAHashSoTheyStayApart) {
    EXPECT_EQ(fnv1a64(""), 0xCBF29CE484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171F73967E8ull);

    const std::string fits(255, 'x');
    EXPECT_EQ(fitFrameAnimCacheKey(""), "");
    // Exactly 255 characters still fit, so the key must come back unchanged; the next keys are one
    // longer.
    EXPECT_EQ(fitFrameAnimCacheKey(fits), fits);
    const std::string longA = std::string(255, 'x') + "a", longB = std::string(255, 'x') + "b";
    // Sixteen digits and the terminator. The format pads with leading zeros, so the hash part has
    // the same length for any key: 238 + 1 + 16 = 255.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a64(longA)));
    EXPECT_EQ(fitFrameAnimCacheKey(longA), std::string(238, 'x') + "#" + hex);
    EXPECT_EQ(fitFrameAnimCacheKey(longA).size(), 255u);
    EXPECT_NE(fitFrameAnimCacheKey(longA), fitFrameAnimCacheKey(longB)) << "keys sharing 255 characters stay apart";
}

}  // namespace
}  // namespace engine::testing
