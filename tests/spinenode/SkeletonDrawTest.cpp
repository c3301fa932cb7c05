// Plain Spine nodes loaded by the manager and drawn on the real render thread: the region of
// hand-made JSON and binary skeletons, with and without a turned bone, clipping, batching of
// one texture's records and the record's own layout.
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "spinenode/SkeletonBatch.h"
#include "spinenode/SkeletonTrianglesRecord.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineAnimationManager.h"
#include "spinenode/SpineData.h"
#include "tests/platform/TempFolder.h"
#include "tests/spinenode/SpineNodeFixtures.h"

namespace engine::testing {
namespace {

using spine::SpineAnimation;
using spine::SpineAnimationManager;

// Drives Spine nodes through the manager and judges them either by pixels read back from the
// window or by the bytes that draw() leaves in the command buffer.
class SpineDraw : public RenderGroupPixels {
protected:
    void TearDown() override {
        // The manager is a singleton, so it is destroyed after each test to keep its state from
        // reaching the next one, and before the base fixture takes down what it set up.
        SpineAnimationManager::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    // A plain node of the files at (x, y), its skeleton origin there.
    SpineAnimation* show(const std::string& skeleton, const std::string& atlas, float x, float y, bool cache = false) {
        // With cache set, nodes of the same files share one SpineData. EXPECT_NE does not leave
        // the function, hence the explicit null return; callers assert on it.
        SpineAnimation* node = SpineAnimationManager::getInstance()->createWithFile(skeleton, atlas, 1, cache);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setAnchorPoint({0, 0});
        node->setPosition(x, y);
        scene_->addChild(node);
        return node;
    }
    // The colours of the region's left and right halves, at its vertical middle, and the
    // colours just outside its four sides, with the region's lower-left corner at (x, y).
    void expectRegionAt(int x, int y, Pixel left, Pixel right) {
        // The region is 32 by 32, so 8 and 24 are the middles of its halves. The outer samples
        // keep 2 pixels away from the edges, where rasterization could go either way. At (12, 8)
        // the two colours are read at (20, 24) and (36, 24).
        EXPECT_EQ(readPixel(x + 8, y + 16), left);
        EXPECT_EQ(readPixel(x + 24, y + 16), right);
        EXPECT_EQ(readPixel(x - 2, y + 16), kBlack);
        EXPECT_EQ(readPixel(x + 34, y + 16), kBlack);
        EXPECT_EQ(readPixel(x + 16, y - 2), kBlack);
        EXPECT_EQ(readPixel(x + 16, y + 34), kBlack);
    }
    // The draw calls of the last frame drawn (each frame's start reads those of the one before).
    std::uint32_t drawFramesCountingBatches(int frames) {
        // Written on the render thread by the probe. The first run sees the count from before
        // these frames, so at least two frames are needed for a count of their own.
        std::uint32_t batches = 0;
        CustomCommand probe;
        probe.func = [&] { batches = Renderer::getInstance()->getDrawnBatches(); };
        // The probe is a local, so it must be off the renderer's list again before this function
        // returns. Both changes run on the render thread, which walks that list.
        onRenderThread([&] { Renderer::getInstance()->addFrameBeginCommand(&probe); });
        drawFrames(frames);
        onRenderThread([&] { Renderer::getInstance()->removeFrameBeginCommand(&probe); });
        return batches;
    }

    platform::test::TempFolder folder_;
};

TEST_F(SpineDraw, JsonAndBinarySkeletonsDrawTheirRegionAlsoUnderATurnedBone) {
    struct Case {
        bool binary;
        float rotation;
        const char* what;
    };
    for (const Case c : {Case{false, 0, "json"}, Case{true, 0, "skel"}, Case{false, 90, "json 90"}, Case{true, 90, "skel 90"}}) {
        SCOPED_TRACE(c.what);
        SkeletonShape shape;
        shape.boneRotation = c.rotation;
        SpineFiles files(folder_.path(), shape);
        // The node of the case before must go, or its pixels would be read as this one's.
        scene_->removeAllChildren();
        SpineAnimation* node = show(c.binary ? files.skel() : files.json(), files.atlas(), 12, 8);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getResState(), 2);
        drawFrames(3);
        if (c.rotation == 0) {
            expectRegionAt(12, 8, kRed, kBlue);
        } else {
            // Turned a quarter counter-clockwise: the left half lies below, the right half above.
            EXPECT_EQ(readPixel(28, 16), kRed);
            // The region turns about its centre, (28, 24) in the window, so the middle of its
            // right half moves from 8 right of the centre to 8 above it.
            EXPECT_EQ(readPixel(28, 32), kBlue);
            // Two pixels outside the left edge at 12 and the right edge at 44.
            EXPECT_EQ(readPixel(10, 24), kBlack);
            EXPECT_EQ(readPixel(46, 24), kBlack);
        }
        TextureCache::getInstance()->removeUnusedTextures();
    }
}

TEST_F(SpineDraw, RecordCarriesTheSkeletonTrianglesAtTheirLayout) {
    SpineFiles files(folder_.path());
    SpineAnimation* node = show(files.json(), files.atlas(), 0, 0);
    ASSERT_NE(node, nullptr);
    node->setGlobalZOrder(2.5f);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    // draw() is called directly, not through a frame, so the growth of the buffer from here on is
    // what this one node wrote.
    const std::uint32_t start = buffer->getUsedSize();
    Mat4 transform = Mat4::translation(5, 6, 0);
    node->draw(transform, 0x41);
    using R = spine::SkeletonTrianglesRecord;
    // One region is one record of 4 vertices and 6 indices. This must hold before the reads below,
    // hence ASSERT.
    ASSERT_EQ(buffer->getUsedSize() - start, R::size(4, 6));
    const std::uint8_t* record = buffer->dataAt(start, R::size(4, 6));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(readCommandField<std::uint16_t>(record, 0), 82);
    EXPECT_EQ(readCommandField<float>(record, R::kGlobalZ), 2.5f);
    EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kBlendSrc), 1u);  // premultiplied: ONE
    EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kBlendDst), 771u);
    // The matrix is stored by columns in 4-byte floats, so elements 12 and 13 are the x and y of
    // the translation.
    EXPECT_EQ(readCommandField<float>(record, R::kTransform + 12 * 4), 5.0f);
    EXPECT_EQ(readCommandField<float>(record, R::kTransform + 13 * 4), 6.0f);
    // The flags given to draw() arrive unchanged.
    EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kFlags), 0x41u);
    const auto* page = static_cast<Texture2D*>(node->getSpineData()->getAtlas()->pages[0]->rendererObject);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(readCommandField<Texture2D*>(record, R::kTexture), page);
    EXPECT_EQ(readCommandField<std::int32_t>(record, R::kVertCount), 4);
    EXPECT_EQ(readCommandField<std::int32_t>(record, R::kIndexCount), 6);
    // Bottom-left, top-left, top-right, bottom-right in skeleton space, white, region UVs.
    const float corners[4][4] = {{0, 0, 0, 0.5f}, {0, 32, 0, 0}, {32, 32, 0.5f, 0}, {32, 0, 0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // A vertex takes 24 bytes: 12 for the position, 4 for the colour and 8 for the texture
        // coordinates. The region fills the upper left quarter of the page, with v growing
        // downwards, so its bottom corners have v 0.5.
        const auto v = readCommandField<V3F_C4B_T2F>(record, R::kHeaderSize + std::uint32_t(i) * 24);
        EXPECT_EQ(v.x, corners[i][0]) << i;
        EXPECT_EQ(v.y, corners[i][1]) << i;
        EXPECT_EQ(v.u, corners[i][2]) << i;
        EXPECT_EQ(v.v, corners[i][3]) << i;
        EXPECT_EQ((std::array<int, 4>{v.r, v.g, v.b, v.a}), (std::array<int, 4>{255, 255, 255, 255}));
    }
    std::uint16_t indices[6];
    // The indices follow the 4 x 24 = 96 bytes of vertices. The two triangles share the diagonal
    // from corner 0 to corner 2.
    std::memcpy(indices, record + R::kHeaderSize + 96, sizeof indices);
    EXPECT_EQ((std::vector<std::uint16_t>(indices, indices + 6)), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
    // Nothing for a transparent node.
    node->setOpacity(0);
    const std::uint32_t before = buffer->getUsedSize();
    node->draw(transform, 0);
    EXPECT_EQ(buffer->getUsedSize(), before);
}

// Many poses and colourings of a three-region skeleton: every region's record holds the
// library's world corners of its bone, the colour of node x skeleton x slot x region (alpha
// premultiplied or not), its slot's blend factors, the page and the quad, and a region that
// comes out transparent writes nothing.
TEST_F(SpineDraw, RegionRecordsFollowPoseColoursAndBlendModesOverManyCases) {
    SkeletonShape shape;
    shape.slots = 3;
    SpineFiles files(folder_.path(), shape);
    SpineAnimation* node = show(files.json(), files.atlas(), 0, 0);
    ASSERT_NE(node, nullptr);
    spine::spSkeleton* skeleton = node->getSkeleton();
    ASSERT_EQ(skeleton->slots.size(), 3u);
    auto* page = static_cast<Texture2D*>(node->getSpineData()->getAtlas()->pages[0]->rendererObject);
    ASSERT_NE(page, nullptr);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    using R = spine::SkeletonTrianglesRecord;
    // A fixed seed, so a failing round comes up again with the same values.
    std::uint32_t state = 7;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    // Mostly inside [0, 1], sometimes zero or above one (the colour bytes clamp).
    auto channel = [&] {
        // One channel in sixteen is 0, which makes regions drop out, and one is 1.5, which drives
        // products past the byte range. The others are thousandths.
        const std::uint32_t pick = next() % 16;
        return pick == 0 ? 0.0f : pick == 1 ? 1.5f : float(next() % 1001) / 1000;
    };
    auto colour = [&] { return spine::spColor{channel(), channel(), channel(), channel()}; };
    // The clamp comes before the cast because converting a float outside the byte range is
    // undefined. The cast truncates: 127.5 becomes 127 and 300 becomes 255.
    auto clampByte = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 255.0f)); };
    int drawn = 0, skipped = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const bool premultiplied = round % 3 != 0;
        node->setOpacityModifyRGB(premultiplied);
        node->setColor({std::uint8_t(next()), std::uint8_t(next()), std::uint8_t(next())});
        // From 1 to 255, never 0, since a transparent node writes no records at all. The floor on
        // the skeleton's alpha below serves the same end, which leaves slot and region alpha to
        // decide what is skipped.
        node->setOpacity(std::uint8_t(1 + next() % 255));
        node->setGlobalZOrder(float(int(next() % 200)) - 100);
        skeleton->color = colour();
        skeleton->color.a = std::max(skeleton->color.a, 0.01f);
        skeleton->x = float(int(next() % 400)) / 8 - 25, skeleton->y = float(int(next() % 400)) / 8 - 25;
        spine::spBone& bone = *skeleton->slots[0]->bone;
        // The world values are written straight into the bone and no update follows, so the draw
        // has to use them as they stand and not a pose worked out from the local values.
        bone.a = float(int(next() % 2001)) / 1000 - 1, bone.b = float(int(next() % 2001)) / 1000 - 1;
        bone.c = float(int(next() % 2001)) / 1000 - 1, bone.d = float(int(next() % 2001)) / 1000 - 1;
        bone.worldX = float(int(next() % 1000)) / 7, bone.worldY = float(int(next() % 1000)) / 9;
        for (auto& slot : skeleton->slots) {
            slot->color = colour();
            static_cast<spine::spRegionAttachment*>(slot->attachment)->color = colour();
            // The blend mode belongs to the slot's data, not to the slot, so it is changed through
            // the skeleton data by the slot's index.
            node->getSpineData()->getSkeletonData()->slots[std::size_t(slot->data->index)]->blendMode =
                spine::spBlendMode(next() % 4);
        }
        const Mat4 transform = Mat4::translation(float(round), 2, 0);
        const std::uint32_t flags = next() % 4;
        const std::uint32_t start = buffer->getUsedSize();
        node->draw(transform, flags);
        // Walks the records in draw order, one step for each region expected to draw. Skipped
        // regions leave no gap.
        std::uint32_t at = start;
        const Color3B shown = node->getDisplayedColor();
        const spine::spColor& k = skeleton->color;
        // The node's displayed colour comes in bytes and is brought to 0..1 before it meets the
        // skeleton's colour. The slot and region colours follow for each region below.
        const spine::spColor tint{shown.r / 255.0f * k.r, shown.g / 255.0f * k.g, shown.b / 255.0f * k.b,
                                  node->getDisplayedOpacity() / 255.0f * k.a};
        for (const spine::spSlot* slot : skeleton->drawOrder) {
            const auto* region = static_cast<const spine::spRegionAttachment*>(slot->attachment);
            const spine::spColor &s = slot->color, &c = region->color;
            // Kept as a float in byte scale and clamped late, so it can pass 255 when several
            // factors are 1.5.
            const float alpha = tint.a * s.a * c.a * 255;
            // Only an alpha of exactly zero drops a region. One of 0.4 still writes its record,
            // although its alpha byte is 0.
            if (s.a == 0 || c.a == 0 || alpha == 0) {
                ++skipped;
                continue;
            }
            ++drawn;
            // A missing record ends the test here, before its bytes are read.
            ASSERT_LE(at + R::size(4, 6), buffer->getUsedSize());
            const std::uint8_t* record = buffer->dataAt(at, R::size(4, 6));
            ASSERT_NE(record, nullptr);
            at += R::size(4, 6);
            const spine::BlendFactors blend = spine::blendFactorsFor(slot->data->blendMode, premultiplied);
            EXPECT_EQ(readCommandField<std::uint16_t>(record, 0), 82);
            EXPECT_EQ(readCommandField<float>(record, R::kGlobalZ), node->getGlobalZOrder());
            EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kBlendSrc), blend.src);
            EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kBlendDst), blend.dst);
            EXPECT_EQ(std::memcmp(record + R::kTransform, transform.m, 64), 0);
            EXPECT_EQ(readCommandField<std::uint32_t>(record, R::kFlags), flags);
            EXPECT_EQ(readCommandField<Texture2D*>(record, R::kTexture), page);
            EXPECT_EQ(readCommandField<std::int32_t>(record, R::kVertCount), 4);
            EXPECT_EQ(readCommandField<std::int32_t>(record, R::kIndexCount), 6);
            // Premultiplied colours are scaled by the alpha, the others by the full 255. With
            // white factors and an alpha of 127.5, red is 127 premultiplied and 255 otherwise.
            // Float products round, so another order of the factors could move a byte by one.
            const float multiplier = premultiplied ? alpha : 255;
            const std::array<int, 4> rgba{clampByte(tint.r * c.r * multiplier * s.r), clampByte(tint.g * c.g * multiplier * s.g),
                                          clampByte(tint.b * c.b * multiplier * s.b), clampByte(alpha)};
            float corners[8];
            // Offset 0 and stride 2 pack the four corners as x, y pairs, in the order of the
            // record's vertices.
            spine::spRegionAttachment_computeWorldVertices(region, slot->bone, corners, 0, 2);
            for (int i = 0; i < 4; ++i) {
                const auto v = readCommandField<V3F_C4B_T2F>(record, R::kHeaderSize + std::uint32_t(i) * 24);
                // Eight bytes from v.x cover x and y at once, bit for bit; the check from v.u does
                // the same for both texture coordinates.
                EXPECT_EQ(std::memcmp(&v.x, corners + 2 * i, 8), 0) << i;
                EXPECT_EQ(v.z, 0.0f);
                EXPECT_EQ((std::array<int, 4>{v.r, v.g, v.b, v.a}), rgba) << i;
                EXPECT_EQ(std::memcmp(&v.u, region->uvs + 2 * i, 8), 0) << i;
            }
            std::uint16_t indices[6];
            std::memcpy(indices, record + R::kHeaderSize + 96, sizeof indices);
            EXPECT_EQ((std::vector<std::uint16_t>(indices, indices + 6)), (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
        }
        // Nothing may follow the last expected record, so a region that should have been skipped
        // shows up here.
        EXPECT_EQ(at, buffer->getUsedSize());
        // The records run while their node and page live, fewer to a frame than the batch's
        // first pool holds.
        if (round % 40 == 39) drawFrames(1);
    }
    // The cases reached both sides.
    EXPECT_GT(drawn, 300);
    // Of the 600 regions about one in eight has a zero slot or region alpha, some 73 in all, so
    // both limits leave ample room.
    EXPECT_GT(skipped, 30);
}

TEST_F(SpineDraw, ClippingKeepsTheInsideAndAFullyClippedRegionWritesNothing) {
    SkeletonShape shape;
    shape.clip = "-10,-10, 16,-10, 16,50, -10,50";  // covers the left half of the region
    SpineFiles files(folder_.path(), shape);
    SpineAnimation* node = show(files.json(), files.atlas(), 12, 8);
    ASSERT_NE(node, nullptr);
    drawFrames(3);
    // The clip's right edge at 16 lies at window x 28, between the two samples at 20 and 36.
    EXPECT_EQ(readPixel(12 + 8, 8 + 16), kRed);
    EXPECT_EQ(readPixel(12 + 24, 8 + 16), kBlack);

    // This clip lies wholly outside the region, which spans 0 to 32.
    SkeletonShape away;
    away.clip = "100,100, 120,100, 120,120, 100,120";
    SpineFiles far(folder_.path() + "/", away);
    scene_->removeAllChildren();
    SpineAnimation* hidden = show(far.json(), far.atlas(), 12, 8);
    ASSERT_NE(hidden, nullptr);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    const std::uint32_t before = buffer->getUsedSize();
    hidden->draw(Mat4(), 0);
    // The node is opaque and visible, so only the clipping can account for the unchanged size.
    EXPECT_EQ(buffer->getUsedSize(), before);
}

TEST_F(SpineDraw, RecordsOfOneTextureBatchIntoOneDraw) {
    SpineFiles files(folder_.path());
    // Cached loading gives both nodes the same data and so the same page texture, which their
    // records must share to be merged. The nodes stand side by side, 32 apart.
    SpineAnimation* left = show(files.json(), files.atlas(), 0, 8, true);
    SpineAnimation* right = show(files.json(), files.atlas(), 32, 8, true);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->getSpineData(), right->getSpineData());
    // The count is for the whole frame, so the test needs a scene with nothing else to draw.
    EXPECT_EQ(drawFramesCountingBatches(3), 1u);
    // The middles of the four halves, left to right. They show that the single draw holds both
    // nodes and not just one.
    const Pixel row[] = {readPixel(8, 24), readPixel(24, 24), readPixel(40, 24), readPixel(56, 24)};
    EXPECT_EQ((std::vector<Pixel>(row, row + 4)), (std::vector<Pixel>{kRed, kBlue, kRed, kBlue}));
}

TEST_F(SpineDraw, CommandPoolGrowsByTwoAndRestartsEveryRenderFrame) {
    SkeletonShape shape;
    // One record per slot, so each frame needs one command more than the pool starts with.
    shape.slots = spine::SkeletonBatch::kInitialSize + 1;
    SpineFiles files(folder_.path(), shape);
    ASSERT_NE(show(files.json(), files.atlas(), 12, 8), nullptr);
    // Several frames, because a pool that did not restart would go on growing with each of them.
    drawFrames(4);
    expectRegionAt(12, 8, kRed, kBlue);
    std::size_t pool = 0;
    // The pool is used on the render thread, so its size is read there.
    onRenderThread([&] { pool = spine::SkeletonBatch::getInstance()->poolSize(); });
    // One command was lacking and the pool grew by two, once.
    EXPECT_EQ(pool, std::size_t(spine::SkeletonBatch::kInitialSize + 2));
}

}  // namespace
}  // namespace engine::testing
