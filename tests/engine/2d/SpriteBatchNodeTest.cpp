// The sprite batch node on the real render thread: atlas growth, the atlas order of appended,
// removed and re-sorted sprites, record 18, texture changes, and one draw call for all batched
// sprites on their pixels.
#include <string>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteBatchNodeProxy.h"
#include "engine/2d/SpriteBatchRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureAtlasProxy.h"
#include "engine/renderer/TextureAtlasRecords.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

constexpr Pixel kWhite{255, 255, 255, 255};

// Fixture whose batches and sprites are all created from one 8 x 8 quadrant PNG, so they share a
// texture and can be batched. The PNG is written anew for each test, after the base set-up. Error
// capture starts with the fixture itself, so a test can count lines logged at any point in its
// body.
class SpriteBatchNodeTest : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        png_ = writeQuadrantPng(folder_.path() + "/quadrants.png", 8);
    }
    // Puts the batch into the scene so that drawFrames reaches it. A failed create is reported and
    // returns null.
    SpriteBatchNode* addBatch(int capacity = 29) {
        SpriteBatchNode* batch = SpriteBatchNode::create(png_, capacity);
        EXPECT_NE(batch, nullptr);
        if (batch) scene_->addChild(batch);
        return batch;
    }
    // The sprite comes back without a parent, and the name is what order() later reports for it.
    Sprite* sprite(const std::string& name) {
        Sprite* s = Sprite::create(png_);
        EXPECT_NE(s, nullptr);
        s->setName(name);
        return s;
    }
    // Names of the descendants in atlas order, checking that each knows its index.
    static std::vector<std::string> order(SpriteBatchNode* batch) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < batch->getDescendants().size(); ++i) {
            Sprite* s = batch->getDescendants()[i];
            // Insertion, removal and sorting all shift quads, so the index stored in each sprite
            // is compared with its real position every time the order is read.
            EXPECT_EQ(s->getAtlasIndex(), int(i)) << s->getName();
            names.push_back(s->getName());
        }
        return names;
    }
    using Names = std::vector<std::string>;

    CapturedErrors errors;
    platform::test::TempFolder folder_;
    std::string png_;
};

// A requested capacity of 0 becomes 29. The 30th sprite no longer fits and the atlas grows to 40,
// which is (29 + 1) * 4 / 3; 29 * 4 / 3 would truncate to 38.
TEST_F(SpriteBatchNodeTest, CapacityStartsAt29AndGrowsByAThird) {
    SpriteBatchNode* batch = addBatch(0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 30; ++i) batch->addChild(sprite("s"));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

TEST_F(SpriteBatchNodeTest, GrowthStopsAtTheIndexLimitWithNothingInserted) {
    SpriteBatchNode* batch = addBatch(TextureAtlas::kMaxCapacity);
    // Raises only the quad count, which fills the atlas without creating that many sprites.
    for (int i = 0; i < TextureAtlas::kMaxCapacity; ++i) batch->getTextureAtlas()->increaseTotalQuadsWith(1);
    Sprite* extra = sprite("extra");
    EXPECT_FALSE(batch->insertQuadFromSprite(extra, 0));
    EXPECT_EQ(errors.count("engine: WARNING: Not enough memory to resize the atlas"), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), TextureAtlas::kMaxCapacity);
    // A refused sprite must not be left pointing at a batch that holds no quad for it.
    EXPECT_EQ(extra->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchNodeTest, ChildrenFollowTheirSpriteAndRemovalClosesTheGap) {
    SpriteBatchNode* batch = addBatch();
    Sprite* parent = sprite("p");
    // The subtree is built before the parent joins the batch, so adding the parent alone must
    // bring in c1 and c2 as well.
    parent->addChild(sprite("c1"));
    parent->addChild(Node::create());  // owns no quad
    parent->addChild(sprite("c2"));
    batch->addChild(sprite("a"));
    batch->addChild(parent);
    for (const char* name : {"b", "c", "d"}) batch->addChild(sprite(name));
    EXPECT_EQ(order(batch), (Names{"a", "p", "c1", "c2", "b", "c", "d"}));
    // Taken before the removal to follow the same object: p, c1 and c2 leave in front of it, so
    // its index drops from 5 to 2.
    Sprite* c = batch->getDescendants()[5];
    batch->removeChild(parent, true);
    EXPECT_EQ(order(batch), (Names{"a", "b", "c", "d"}));
    EXPECT_EQ(c->getAtlasIndex(), 2);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4);
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(SpriteBatchNodeTest, SortingPutsNegativeZBeforeTheParent) {
    SpriteBatchNode* batch = addBatch();
    Sprite* p = sprite("p");
    Sprite* q = sprite("q");
    p->addChild(sprite("p1"), 1);
    p->addChild(sprite("p-1"), -1);
    q->addChild(sprite("q-1"), -1);
    q->addChild(sprite("q-2"), -2);
    batch->addChild(p);
    batch->addChild(q);
    batch->addChild(sprite("z-5"), -5);
    // Called directly because no frame is drawn here. Within each sprite the order is negative
    // children by rising z, the sprite itself, then the others, so q-2 precedes q-1 although it
    // was added later. The siblings p and q have equal z and keep their insertion order.
    batch->sortAllChildren();
    EXPECT_EQ(order(batch), (Names{"z-5", "p-1", "p", "p1", "q-2", "q-1", "q"}));
}

TEST_F(SpriteBatchNodeTest, AllSpritesDrawWithOneCallOnTheirPixels) {
    SpriteBatchNode* batch = addBatch();
    Sprite* left = sprite("left");
    left->setAnchorPoint({0, 0});
    left->setPosition(4, 4);  // 4..12 x 4..12
    Sprite* right = sprite("right");
    right->setAnchorPoint({0, 0});
    right->setPosition(20, 4);
    right->setScale(2);  // 20..36 x 4..20
    Sprite* child = sprite("child");
    child->setAnchorPoint({0, 0});
    child->setPosition(8, 0);  // in right's space: 36..52 x 4..20
    right->addChild(child);
    batch->addChild(left);
    batch->addChild(right);
    // Each frame's start reads the draw calls of the frame before it.
    std::uint32_t batches = 0;
    CustomCommand probe;
    probe.func = [&] { batches = Renderer::getInstance()->getDrawnBatches(); };
    // The probe and the counter it writes live on this stack frame, so the command has to be
    // removed again before the test returns.
    onRenderThread([&] { Renderer::getInstance()->addFrameBeginCommand(&probe); });
    // The count lags by a frame, so several frames are drawn to let the last probe run see one
    // that already contained the batch.
    drawFrames(3);
    onRenderThread([&] { Renderer::getInstance()->removeFrameBeginCommand(&probe); });
    EXPECT_EQ(batches, 1u);
    // The image is red at the lower left and white at the upper right. Testing both corners of
    // each sprite checks its position and scale: right is doubled, so its white quadrant spans
    // 28..36 x 12..20 and contains (34, 18).
    EXPECT_EQ(readPixel(5, 5), kRed);
    EXPECT_EQ(readPixel(11, 11), kWhite);
    EXPECT_EQ(readPixel(21, 5), kRed);
    EXPECT_EQ(readPixel(34, 18), kWhite);
    EXPECT_EQ(readPixel(37, 5), kRed);
    EXPECT_EQ(readPixel(51, 19), kWhite);
    EXPECT_EQ(readPixel(14, 14), kBlack);

    right->setVisible(false);  // hides its child too
    // Now covers 40..48 x 30..38, so (41, 31) turns red, while (5, 5) must go black because the
    // old quad is rewritten.
    left->setPosition(40, 30);
    drawFrames();
    EXPECT_EQ(readPixel(5, 5), kBlack);
    EXPECT_EQ(readPixel(21, 5), kBlack);
    EXPECT_EQ(readPixel(37, 5), kBlack);
    EXPECT_EQ(readPixel(41, 31), kRed);
}

TEST_F(SpriteBatchNodeTest, RecordsOnlyWithQuadsAndTheQuadsOnlyWhenChanged) {
    SpriteBatchNode* batch = addBatch();
    drawFrames(1);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    const Mat4 identity;
    // Sizes are compared as differences, since the buffer may already hold other records. Calling
    // draw directly keeps other nodes from recording in between.
    std::uint32_t before = buffer->getUsedSize();
    batch->draw(identity, 0);
    EXPECT_EQ(buffer->getUsedSize(), before) << "no quads, no record";

    batch->addChild(sprite("a"));
    before = buffer->getUsedSize();
    batch->draw(identity, 0);
    // Sized for the atlas capacity of 29, not for the single quad in use.
    const std::uint32_t quadsRecord = TextureAtlasQuadsRecord::sizeFor(29);
    ASSERT_EQ(buffer->getUsedSize() - before, quadsRecord + SpriteBatchDrawRecord::kSize);
    // The quads record comes first, so the draw record starts right behind it. The size assertion
    // above must hold for this offset to be meaningful.
    const std::uint8_t* draw = buffer->dataAt(before + quadsRecord, SpriteBatchDrawRecord::kSize);
    EXPECT_EQ(readCommandHeader(draw).id, SpriteBatchDrawRecord::kId);
    EXPECT_EQ(readCommandField<std::int32_t>(draw, SpriteBatchDrawRecord::kTotalQuads), 1);
    EXPECT_EQ(readCommandField<TextureAtlasProxy*>(draw, SpriteBatchDrawRecord::kAtlas),
              batch->getTextureAtlas()->getProxy());
    before = buffer->getUsedSize();
    // Nothing changed since the last draw, so the quads are not recorded a second time.
    batch->draw(identity, 0);
    EXPECT_EQ(buffer->getUsedSize() - before, SpriteBatchDrawRecord::kSize) << "still: the draw record alone";
}

TEST_F(SpriteBatchNodeTest, ANewTextureChangesTheBlendAndWhatTheTwinDraws) {
    SpriteBatchNode* batch = addBatch();
    Texture2D* first = batch->getTexture();
    // The source factor follows the texture: 1 with premultiplied alpha, 770 without.
    EXPECT_EQ(batch->getBlendFunc().src, first->hasPremultipliedAlpha() ? 1u : 770u);
    auto* plain = new Texture2D();
    // The pool takes over the creation reference, so the test releases nothing itself.
    plain->autorelease();
    batch->setTexture(plain);
    EXPECT_EQ(batch->getTexture(), plain);
    EXPECT_EQ(batch->getBlendFunc().src, 770u);
    EXPECT_FALSE(batch->isOpacityModifyRGB());
    Texture2DProxy* twinTexture = nullptr;
    // The twin belongs to the render thread, so a frame has to pass before the new texture is
    // looked for there, and the read itself runs on that thread.
    drawFrames(1);
    onRenderThread([&] { twinTexture = batch->getTextureAtlas()->getProxy()->getTexture(); });
    EXPECT_EQ(twinTexture, plain->getProxy());
}

}  // namespace
}  // namespace engine::testing
