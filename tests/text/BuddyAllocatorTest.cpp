// The buddy allocator through its two record types: glyph-sized records in the 2048/16 glyph
// geometry (no texture) and script regions.
#include <gtest/gtest.h>

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"
#include "text/RegionQuadtree.h"

namespace engine {
namespace {

using Atlas = BuddyTextureAtlas<RegionFrame>;

RegionFrame record(int id, int w, int h) {
    RegionFrame r;
    r.id = id, r.width = w, r.height = h;
    return r;
}

// Pixel column and row (from the first texture row) of a block, as the glyph upload places it.
std::pair<int, int> pixelCorner(const Atlas& atlas, const Atlas::Frame& node) {
    return {atlas.minimumBlock() * node.x(), atlas.atlasSize() - atlas.minimumBlock() * node.y() - node.side()};
}

TEST(BuddyAllocator, GeometryPlacementMergingAndRefusals) {
    Atlas atlas(2048, 16, 1);
    EXPECT_EQ(atlas.buildTree(), 7);
    EXPECT_EQ(atlas.nodeCount(), 21845);
    EXPECT_EQ(atlas.root()->side(), 2048);

    // Sides with padding: 1x1 -> 4 (smallest block), 15x15 -> 17 -> 32, 16x16 -> 18 -> 32.
    struct Case {
        int w, h, side, level;
    } cases[] = {{1, 1, 16, 7}, {15, 15, 32, 6}, {14, 14, 16, 7}, {16, 2, 32, 6}, {100, 20, 128, 4}};
    for (const Case& c : cases) {
        Atlas sizes(2048, 16, 1);
        sizes.buildTree();
        const Atlas::Frame* node = sizes.allocBuddyFrame(record(1, c.w, c.h));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->side(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(node->level(), c.level) << c.w << "x" << c.h;
    }

    // Placement order: quadrant 1 at every level, then its siblings.
    const std::pair<int, int> expected[] = {{2032, 0}, {2016, 0}, {2016, 16}, {2032, 16}, {2000, 0}};
    Atlas::Frame* nodes[5];
    for (int i = 0; i < 5; ++i) {
        nodes[i] = atlas.allocBuddyFrame(record(i + 1, 1, 1));
        ASSERT_NE(nodes[i], nullptr);
        EXPECT_EQ(pixelCorner(atlas, *nodes[i]), expected[i]) << i;
        nodes[i]->retain();
    }
    EXPECT_EQ(atlas.root()->state(), buddy::kSplit);

    // A node retained twice more stays used after one release.
    nodes[0]->retain();
    nodes[0]->release();
    EXPECT_EQ(nodes[0]->state(), buddy::kUsed);
    EXPECT_EQ(atlas.findFrame(1), nodes[0]);

    // Releasing every block merges every level back into a free root.
    for (Atlas::Frame* node : nodes) node->release();
    EXPECT_EQ(atlas.usedCount(), 0u);
    EXPECT_EQ(atlas.root()->state(), buddy::kFree);
    EXPECT_EQ(atlas.findFrame(1), nullptr);

    // A cleared record (id 0) never matches a free block.
    EXPECT_EQ(atlas.findFrame(0), nullptr);

    // Oversize: 2047 + 2 -> 4096 > 2048.
    testing::CapturedErrors errors;
    EXPECT_EQ(atlas.allocBuddyFrame(record(9, 2047, 10)), nullptr);
    EXPECT_TRUE(errors.contains("alloc error! length:4096 > 2048")) << errors.joined();
    EXPECT_TRUE(errors.contains("ERROR_BUDDY")) << errors.joined();

    // A block of the whole atlas fits exactly once.
    Atlas whole(64, 16, 1);
    whole.buildTree();
    EXPECT_NE(whole.allocBuddyFrame(record(1, 40, 40)), nullptr);
    EXPECT_EQ(whole.allocBuddyFrame(record(2, 1, 1)), nullptr);

    // No tree: nothing is allocated.
    Atlas unbuilt(64, 16, 1);
    EXPECT_EQ(unbuilt.allocBuddyFrame(record(1, 1, 1)), nullptr);
}

class RegionQuadtreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ProbeAnswers answers;
        answers.version = "4.5";
        answers.maxTextureSize = 4096;
        testing::probeConfigurationWith(answers);
        setDebugCheckEnabled(true);
    }
    void TearDown() override { setDebugCheckEnabled(false); }
};

TEST_F(RegionQuadtreeTest, SetUpsRegionsAndRemoval) {
    struct SetUp {
        int size, depth, padding;
        bool ok;
        const char* warning;
    } setUps[] = {
        {1000, 3, 2, true, nullptr},
        {4096, 3, 1, false, "initQuadtree (4096 ) is more than the supported 4096"},
        {3000, 3, 1, false, "initQuadtree (3000 ) is more than the supported 4096"},
        {256, 9, 1, false, "initQuadtree treeDepth (9 ) is more than the max depth 8"},
        {256, 3, 17, false, "initQuadtree padding (17 ) is too large !"},
        {256, 3, 16, true, nullptr},
    };
    for (const SetUp& s : setUps) {
        testing::CapturedErrors errors;
        RegionQuadtree tree;
        EXPECT_EQ(tree.initQuadtree(s.size, s.depth, s.padding), s.ok) << s.size << "/" << s.depth;
        if (s.warning) {
            EXPECT_TRUE(errors.contains(s.warning)) << errors.joined();
        }
        if (!s.ok) {
            EXPECT_EQ(tree.getRegion(1, 1, 1), Vec2(0, 0));
        }
    }

    RegionQuadtree tree;
    ASSERT_TRUE(tree.initQuadtree(1000, 3, 2));
    EXPECT_FALSE(tree.initQuadtree(512, 2, 1));  // the first atlas stays
    EXPECT_EQ(tree.atlas()->atlasSize(), 1024);
    EXPECT_EQ(tree.getRegion(5, 100, 20), Vec2(898, 898));
    EXPECT_EQ(tree.getRegion(5, 900, 900), Vec2(898, 898));  // the same id keeps its region
    EXPECT_EQ(tree.atlas()->usedCount(), 1u);
    EXPECT_EQ(tree.getRegion(0, 10, 10), Vec2(770, 898));     // id 0 is an ordinary id
    EXPECT_TRUE(tree.removeRegion(42));                        // holds nothing: no change
    EXPECT_EQ(tree.atlas()->usedCount(), 2u);
    EXPECT_TRUE(tree.removeRegion(5));
    EXPECT_EQ(tree.atlas()->usedCount(), 1u);
    EXPECT_EQ(tree.getRegion(6, 10, 10), Vec2(898, 898));  // the freed block is the first again

    testing::CapturedErrors errors;
    EXPECT_EQ(tree.getRegion(7, 1021, 1), Vec2(0, 0));  // 1025 -> 2048 > 1024
    EXPECT_TRUE(errors.contains("alloc error! length:2048 > 1024"));

    RegionQuadtree none;
    EXPECT_EQ(none.getRegion(1, 1, 1), Vec2(0, 0));
    EXPECT_FALSE(none.removeRegion(1));
}

TEST_F(RegionQuadtreeTest, FullTreeAnswersZero) {
    RegionQuadtree tree;
    ASSERT_TRUE(tree.initQuadtree(64, 1, 1));  // four 32-pixel blocks
    for (int id = 1; id <= 4; ++id) EXPECT_NE(tree.getRegion(id, 30, 30), Vec2(0, 0));
    testing::CapturedErrors errors;
    EXPECT_EQ(tree.getRegion(5, 30, 30), Vec2(0, 0));
    EXPECT_TRUE(errors.contains("RegionQuadtree capacity is not enouth!")) << errors.joined();
    tree.removeRegion(3);
    EXPECT_NE(tree.getRegion(5, 30, 30), Vec2(0, 0));
}

}  // namespace
}  // namespace engine
