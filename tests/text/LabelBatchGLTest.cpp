// Label batches on the real render thread: one command per non-empty page, removals that shift
// later labels, the growth of a full page, the font key, labels that may not join, nested
// transforms and colour changes refreshed in place.
#include <xxhash.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/support/CapturedErrors.h"
#include "tests/text/LabelFixtures.h"
#include "text/FontAtlas.h"
#include "text/LabelBatchNode.h"
#include "text/LabelBatchNodeProxy.h"

namespace engine::testing {
namespace {

// These tests put labels into a batch node, draw frames, and then compare three views of the
// result: the quad indices kept by the labels, the page atlas of the batch, and the command the
// render thread holds for that page. A few also count pixels on screen. Labels start without a
// parent, so each test decides when they join the batch. Most counts are read after drawFrames,
// because the batch passes its state to the render thread there.
class LabelBatch : public LabelPixels {
protected:
    Label* label(const std::string& text, float x, float y) {
        Label* l = Label::createWithTTF(text, kDejaVu, 20);
        EXPECT_NE(l, nullptr);
        l->setPosition(x, y);
        return l;
    }
    // Answers -1 when the render side has no command for the page, which keeps that case apart
    // from a command with zero quads. The lambda writes to a local by reference, so the result
    // depends on onRenderThread returning only after the lambda has run.
    int pageQuadsDrawn(LabelBatchNode* node, int page) {
        int quads = -1;
        onRenderThread([&] {
            const BatchCommand* command = node->getProxy()->pageCommand(page);
            quads = command ? command->getQuadCount() : -1;
        });
        return quads;
    }
    // Letters marked invalid are skipped, so the result can be shorter than the text. The values
    // are positions in the shared page atlas, not in the label.
    static std::vector<int> mainIndices(const Label& l) {
        std::vector<int> out;
        for (const Label::LetterInfo& info : l.getLettersInfo())
            if (info.valid) out.push_back(info.atlasIndex);
        return out;
    }
};

TEST_F(LabelBatch, DrawsEveryPageWithOneCommand) {
    LabelBatchNode* batch = LabelBatchNode::create();
    ASSERT_NE(batch, nullptr);
    EXPECT_FALSE(batch->init());  // the twin exists already
    scene_->addChild(batch);
    drawFrames();
    EXPECT_EQ(pageQuadsDrawn(batch, 0), -1);  // no children: nothing drawn, no page
    Label* a = label("II", 4, -10);
    Label* b = label("III", 34, -10);
    batch->addChild(a);
    batch->addChild(b);
    drawFrames();
    EXPECT_TRUE(a->isBatchMode());
    // Two quads from "II" and three from "III" share a single command.
    EXPECT_EQ(pageQuadsDrawn(batch, 0), 5);
    EXPECT_TRUE(a->getBatchNodes().empty());  // no page nodes of its own
    // The split at x = 30 lies between the labels, which start at 4 and 34, so each count proves
    // one of them.
    EXPECT_GT(countPixels(0, 0, 30, 48, [](Pixel p) { return p.r > 200; }), 20);
    EXPECT_GT(countPixels(30, 0, 64, 48, [](Pixel p) { return p.r > 200; }), 20);
    batch->removeChild(a);
    batch->removeChild(b);
    drawFrames();
    // The page atlas outlives its last label and stays reachable with zero quads.
    EXPECT_EQ(batch->getPageAtlas(0)->getTotalQuads(), 0);
    EXPECT_EQ(countPixels(0, 0, 64, 48, [](Pixel p) { return p.r > 0; }), 0);
}

TEST_F(LabelBatch, RemovingALabelShiftsTheLaterOnesAndColoursRefreshInPlace) {
    LabelBatchNode* batch = LabelBatchNode::create();
    scene_->addChild(batch);
    Label* a = label("ab", 0, 0);
    Label* b = label("cde", 0, 20);
    batch->addChild(a);
    batch->addChild(b);
    drawFrames();
    EXPECT_EQ(a->getFirstQuadIndex(), 0);
    // "ab" fills quads 0 and 1, so the letters of "cde" take 2, 3 and 4.
    EXPECT_EQ(b->getFirstQuadIndex(), 2);
    EXPECT_EQ(mainIndices(*b), (std::vector<int>{2, 3, 4}));
    batch->removeChild(a);
    // Checked before any frame is drawn: the removal itself renumbers the later label, moving 2
    // down by the two quads that left.
    EXPECT_EQ(b->getFirstQuadIndex(), 0);
    EXPECT_EQ(mainIndices(*b), (std::vector<int>{0, 1, 2}));
    b->setTextColor(Color4B(0, 255, 0, 255));
    drawFrames();
    TextureAtlas* atlas = batch->getPageAtlas(b->getPageIndex());
    ASSERT_EQ(atlas->getTotalQuads(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atlas->peekQuads()[i].tl.g, 255) << i;
        EXPECT_EQ(atlas->peekQuads()[i].tl.r, 0) << i;
    }
    // Still 0, so the colour change rewrote the label's quads where they were.
    EXPECT_EQ(b->getFirstQuadIndex(), 0);
    EXPECT_GT(countPixels(0, 0, 64, 48, [](Pixel p) { return p.g > 150 && p.r < 80; }), 10);
}

TEST_F(LabelBatch, TheQuadAfterAFullPageGrowsItByAThird) {
    LabelBatchNode* batch = LabelBatchNode::create();
    scene_->addChild(batch);
    // Equal letters share a glyph but not a quad, so 179 of them need 179 quads and fill the page
    // exactly.
    Label* full = label(std::string(179, 'a'), 0, 0);
    batch->addChild(full);
    drawFrames(1);
    TextureAtlas* atlas = batch->getPageAtlas(0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTotalQuads(), 179);
    EXPECT_EQ(atlas->getCapacity(), 179);
    batch->addChild(label("b", 0, 30));
    drawFrames(1);
    EXPECT_EQ(atlas->getTotalQuads(), 180);
    // The third is added to the 180 quads needed (180 * 4 / 3 = 240); added to the old capacity of
    // 179 it would give 238. The atlas pointer was fetched before the growth, so the page has to
    // grow in place.
    EXPECT_EQ(atlas->getCapacity(), 240);
}

TEST_F(LabelBatch, FontKeysAndLabelsThatMayNotJoin) {
    setDebugCheckEnabled(true);
    CapturedErrors errors;
    Label* first = label("a", 0, 0);
    LabelBatchNode* batch = LabelBatchNode::createWithLabel(first);
    ASSERT_NE(batch, nullptr);
    scene_->addChild(batch);
    // The expected key is a hash with seed 0 over 12 packed bytes: the font atlas id in bytes 0 to
    // 3, then the blend source and destination in bytes 4 to 11.
    std::uint8_t bytes[12];
    const std::int32_t id = first->getFontAtlas()->getID();
    const std::uint32_t blend[2] = {first->getBlendFunc().src, first->getBlendFunc().dst};
    std::memcpy(bytes, &id, 4);
    std::memcpy(bytes + 4, blend, 8);
    EXPECT_TRUE(batch->isFontSet());
    EXPECT_EQ(batch->getFontKey(), XXH32(bytes, 12, 0));
    // Another blend is another key: reported, and the label joins all the same.
    Label* other = label("b", 0, 20);
    other->setBlendFunc({770, 1});
    batch->addChild(other, 0, 7);
    EXPECT_EQ(errors.count("CCLabel is not using the same font!"), 1);
    EXPECT_TRUE(other->isBatchMode());
    // Bitmap fonts do not join; other nodes are plain children; null is refused.
    Label* bitmap = bitmapLabel("AB");
    // The helper has already added this label to the scene, so it has to leave that parent before
    // it is offered to the batch.
    bitmap->removeFromParent();
    batch->addChild(bitmap, 0, 8);
    EXPECT_FALSE(bitmap->isBatchMode());
    batch->addChild(Node::create(), 0, 9);
    EXPECT_NE(batch->getChildByTag(9), nullptr);
    batch->addChild(static_cast<Node*>(nullptr), 0, 10);
    EXPECT_EQ(errors.count("CCLabel is not using the same font!"), 3);  // the bitmap label's key differs too
    drawFrames();
    setDebugCheckEnabled(false);
}

TEST_F(LabelBatch, NestedLabelsAccumulateBatchTransforms) {
    LabelBatchNode* batch = LabelBatchNode::create();
    batch->setPosition(5, 5);
    scene_->addChild(batch);
    Label* outer = label("a", 10, 5);
    Label* inner = label("b", 3, 4);
    // The inner label is attached before the outer one joins, so adding the outer label must bring
    // its descendants into batch mode too.
    outer->addChild(inner);
    batch->addChild(outer);
    drawFrames();
    ASSERT_TRUE(inner->isBatchMode());
    // Batch transforms are relative to the batch node, so its own position (5, 5) is left out. The
    // inner label adds its offset to its parent's: 10 + 3 = 13 and 5 + 4 = 9.
    EXPECT_FLOAT_EQ(outer->getBatchTransform().m[12], 10);
    EXPECT_FLOAT_EQ(outer->getBatchTransform().m[13], 5);
    EXPECT_FLOAT_EQ(inner->getBatchTransform().m[12], 13);
    EXPECT_FLOAT_EQ(inner->getBatchTransform().m[13], 9);
    EXPECT_EQ(batch->getPageAtlas(0)->getTotalQuads(), 2);
}

}  // namespace
}  // namespace engine::testing
