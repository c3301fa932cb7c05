// The texture atlas on the real render thread: quad moves of insert and remove, the index list,
// capacity changes, refused indexes, record 19 only when dirty, and one indexed draw.
#include <cstring>

#include "RenderGroupPixelSupport.h"
#include "tests/support/CapturedErrors.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureAtlasProxy.h"
#include "engine/renderer/TextureAtlasRecords.h"
#include "engine/renderer/TextureCache.h"

namespace engine::testing {
namespace {

// The tests put a number into the top-left x of each quad and read the numbers back in slot order,
// so one vector comparison shows both which quads an atlas holds and where they moved. The fixture
// makes the atlases, releases them at the end and counts the error lines that refused calls leave
// behind. The last test follows a changed quad from the atlas through the director's command
// buffer to the proxy, which is read on the render thread.
V3F_C4B_T2F_Quad tagged(float tag) {
    V3F_C4B_T2F_Quad q{};
    q.tl.x = tag;
    return q;
}

std::vector<float> tags(const TextureAtlas& atlas) {
    std::vector<float> out;
    for (int i = 0; i < atlas.getTotalQuads(); ++i) out.push_back(atlas.peekQuads()[i].tl.x);
    return out;
}

class TextureAtlasTest : public RenderGroupPixels {
protected:
    // The atlas goes into held_ before it is initialised, so TearDown releases it even when the
    // expectation on initWithTexture fails.
    TextureAtlas* atlas(int capacity, bool buffers = true) {
        auto* a = new TextureAtlas();
        held_.push_back(a);
        EXPECT_TRUE(a->initWithTexture(nullptr, capacity, buffers));
        return a;
    }
    std::uint32_t bufferUsed() const { return director()->getCommandBuffer()->getUsedSize(); }
    // Error lines since the last call.
    std::size_t newErrors() {
        // The difference is unsigned, so it holds only while the captured list does not shrink.
        // With 3 lines captured and seen_ at 2 the answer is 1, and a second call straight after
        // gives 0.
        const std::size_t n = errors.lines().size() - seen_;
        seen_ = errors.lines().size();
        return n;
    }

    void TearDown() override {
        // The atlases are released before the base teardown, while what the base fixture set up
        // still stands.
        for (TextureAtlas* a : held_) a->release();
        RenderGroupPixels::TearDown();
    }

    CapturedErrors errors;
    std::size_t seen_ = 0;
    std::vector<TextureAtlas*> held_;
};

TEST_F(TextureAtlasTest, InsertAndRemoveMoveTheQuadsAfterTheIndex) {
    TextureAtlas* a = atlas(8);
    // Writing the slot just past the last quad raises the total, so five updates fill slots 0 to 4
    // without any insert.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(a->updateQuad(tagged(float(i)), i));
    EXPECT_TRUE(a->insertQuad(tagged(9), 2));
    EXPECT_EQ(tags(*a), (std::vector<float>{0, 1, 9, 2, 3, 4}));
    EXPECT_TRUE(a->removeQuadAtIndex(5));
    EXPECT_EQ(tags(*a), (std::vector<float>{0, 1, 9, 2, 3}));
    // The second argument is a count, not an end index: two quads from slot 1, tagged 1 and 9, go,
    // and 2 and 3 close the gap.
    EXPECT_TRUE(a->removeQuadsAtIndex(1, 2));
    EXPECT_EQ(tags(*a), (std::vector<float>{0, 2, 3}));
    EXPECT_EQ(a->getDescription(), "<TextureAtlas ID:" + std::to_string(a->getID()) + " | totalQuads = 3>");
    a->removeAllQuads();
    EXPECT_EQ(a->getTotalQuads(), 0);
}

TEST_F(TextureAtlasTest, OutOfRangeCallsAreRefusedWithALine) {
    TextureAtlas* a = atlas(2);
    EXPECT_TRUE(a->updateQuad(tagged(1), 0));
    // With capacity 2 and one quad in use, updates are bounded by the capacity, but inserts and
    // removals by the total. Growing by 2 would give 1 + 2 = 3 quads, one more than fits.
    struct Case {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"update past capacity", [&] { return a->updateQuad(tagged(2), 2); }},
        {"update negative", [&] { return a->updateQuad(tagged(2), -1); }},
        {"insert past total", [&] { return a->insertQuad(tagged(2), 2); }},
        {"remove past total", [&] { return a->removeQuadAtIndex(1); }},
        {"remove too many", [&] { return a->removeQuadsAtIndex(0, 2); }},
        {"grow past capacity", [&] { return a->increaseTotalQuadsWith(2); }},
    };
    for (const Case& c : cases) {
        // Dropping the lines seen so far makes the count below belong to this case alone.
        newErrors();
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(newErrors(), 1u) << c.name;
    }
    EXPECT_EQ(tags(*a), (std::vector<float>{1}));
    EXPECT_TRUE(a->insertQuad(tagged(0), 0));
    EXPECT_FALSE(a->insertQuad(tagged(5), 0)) << "full";
    EXPECT_EQ(tags(*a), (std::vector<float>{0, 1}));
}

TEST_F(TextureAtlasTest, IndicesAndCapacityChanges) {
    TextureAtlas* empty = atlas(0);
    EXPECT_EQ(empty->getCapacity(), 0);
    EXPECT_TRUE(empty->getIndices().empty());

    TextureAtlas* a = atlas(2);
    // Quad i takes vertices 4i to 4i + 3 as two triangles: 4i, 4i+1, 4i+2 and 4i+3, 4i+2, 4i+1.
    EXPECT_EQ(a->getIndices(), (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    a->updateQuad(tagged(1), 0), a->updateQuad(tagged(2), 1);
    EXPECT_TRUE(a->resizeCapacity(1));
    EXPECT_EQ(a->getTotalQuads(), 1);
    EXPECT_TRUE(a->resizeCapacity(3));
    // Three quads need 3 * 6 = 18 indices. The third quad starts at index 12 with vertex 8 and
    // ends at index 17 with vertex 9. Slot 1 held tag 2 before the shrink, so reading 0 there
    // shows that the old quad does not come back.
    EXPECT_EQ(a->getIndices().size(), 18u);
    EXPECT_EQ(a->getIndices()[12], 8);
    EXPECT_EQ(a->getIndices()[17], 9);
    EXPECT_EQ(a->peekQuads()[1].tl.x, 0) << "grown quads are zero";
    a->setDirty(false);
    a->getQuads();
    EXPECT_TRUE(a->isDirty()) << "getQuads counts as a change";

    newErrors();
    // Too large a request is cut to the maximum with one error line, yet initialisation still
    // succeeds. Indices are 16-bit, while 20000 quads would need vertex numbers up to 79999.
    TextureAtlas* capped = atlas(20000);
    EXPECT_EQ(capped->getCapacity(), TextureAtlas::kMaxCapacity);
    EXPECT_EQ(newErrors(), 1u);
}

TEST_F(TextureAtlasTest, QuadsAreSentOnlyWhenDirtyAndReachTheTwin) {
    TextureAtlas* a = atlas(3);
    drawFrames(1);
    a->updateQuad(tagged(7), 1);
    const std::uint32_t before = bufferUsed();
    a->updateProxy();
    const std::uint32_t after = bufferUsed();
    // Only slot 1 was written, but the record carries all three quads of the capacity.
    ASSERT_EQ(after - before, TextureAtlasQuadsRecord::sizeFor(3));
    const std::uint8_t* record = director()->getCommandBuffer()->dataAt(before, after - before);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(readCommandHeader(record).id, TextureAtlasQuadsRecord::kId);
    EXPECT_EQ(readCommandField<std::int32_t>(record, TextureAtlasQuadsRecord::kCount), 3);
    a->updateProxy();
    EXPECT_EQ(bufferUsed(), after) << "clean: no record";
    drawFrames(1);
    float seen = 0;
    int capacity = 0;
    // The lambda writes to locals of this test that are read right afterwards, so onRenderThread
    // must not return before the lambda has run.
    onRenderThread([&] {
        seen = a->getProxy()->getQuads()[1].tl.x;
        capacity = a->getProxy()->getCapacity();
    });
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(capacity, 3);
    // No updateProxy call is needed here: the new capacity reaches the proxy with the next frame.
    a->resizeCapacity(5);
    drawFrames(1);
    onRenderThread([&] { capacity = a->getProxy()->getCapacity(); });
    EXPECT_EQ(capacity, 5);
}

}  // namespace
}  // namespace engine::testing
