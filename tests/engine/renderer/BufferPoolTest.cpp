/*
 * Checks, in a GL context on the render thread, how vertex buffers are pooled and how vertex and
 * index buffers take updates. The pool tests take slices and compare buffer and offset, driven
 * either by a local list of frame-begin commands or by the renderer's own pool and real frames.
 * The update tests read the bytes back from GL and compare them with the shadow copy kept in
 * memory. The last test follows reference counts while one stream buffer replaces another.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/renderer/BufferPool.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/VertexBuffer.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

class BufferPoolTest : public GLTestFixture {};

// Lets a test decide when the frame-begin commands run and see how many are registered. It keeps
// plain pointers and owns none of the commands.
struct FrameBeginList : FrameBeginCommandList {
    void addFrameBeginCommand(CustomCommand* command) override { commands.push_back(command); }
    void removeFrameBeginCommand(CustomCommand* command) override {
        // The command must be in the list, since erasing end() is undefined.
        commands.erase(std::find(commands.begin(), commands.end(), command));
    }
    void runFrameBegin() {
        for (CustomCommand* command : commands) command->execute();
    }
    std::vector<CustomCommand*> commands;
};

struct Slice {
    VertexBuffer* buffer = nullptr;
    // Counted in vertices, not bytes: after a slice of 1000 vertices the next one starts at 1000.
    int offset = -1;
};

Slice take(VertexBufferAllocator& pool, int count) {
    Slice slice;
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions returning
    // void.
    EXPECT_TRUE(pool.allocate(count, &slice.buffer, &slice.offset)) << count;
    return slice;
}

// Fetches what GL itself holds, so the buffer must have at least this many bytes. The target is
// left with no buffer bound.
std::vector<std::uint8_t> readBack(GLenum target, GLuint buffer, std::size_t bytes) {
    std::vector<std::uint8_t> data(bytes);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data.data());
    glBindBuffer(target, 0);
    return data;
}

TEST_F(BufferPoolTest, SlicesShareABufferUntilItIsFullAndRewindAtFrameBegin) {
    onRenderThread([] {
        // Declared before the pool so that it is destroyed after it, as the pool was given its
        // address.
        FrameBeginList frameBegin;
        VertexBufferAllocator pool(24, 2048, &frameBegin);
        pool.addUsage(1);
        ASSERT_EQ(frameBegin.commands.size(), 1u);

        // The first two slices use 2000 of 2048 vertices. The 48 left cannot hold 100, so the
        // third slice opens a second buffer.
        const Slice a = take(pool, 1000), b = take(pool, 1000), c = take(pool, 100);
        EXPECT_EQ(a.buffer, pool.getBuffer(0));
        EXPECT_EQ(b.buffer, a.buffer);
        EXPECT_EQ(a.offset, 0);
        EXPECT_EQ(b.offset, 1000);
        EXPECT_EQ(c.buffer, pool.getBuffer(1));
        EXPECT_EQ(c.offset, 0);
        EXPECT_EQ(a.buffer->getSizePerVertex(), 24);
        EXPECT_EQ(a.buffer->getUsage(), GLenum(GL_DYNAMIC_DRAW));
        EXPECT_NE(a.buffer->getVBO(), 0u);

        // Running the command by hand plays the start of a new frame: offsets go back to 0 while
        // both buffers stay in the pool.
        frameBegin.runFrameBegin();
        const Slice next = take(pool, 10);
        EXPECT_EQ(next.buffer, pool.getBuffer(0));
        EXPECT_EQ(next.offset, 0);
        EXPECT_EQ(pool.getBufferCount(), 2u);

        // A second user changes nothing; the last one leaving empties the pool.
        pool.addUsage(1);
        EXPECT_EQ(frameBegin.commands.size(), 1u);
        // Takes off both users in one step: 1 + 1 - 2 = 0.
        pool.addUsage(-2);
        EXPECT_TRUE(frameBegin.commands.empty());
        EXPECT_EQ(pool.getBufferCount(), 0u);
        EXPECT_FALSE(pool.hasFrameResetCommand());
    });
}

TEST_F(BufferPoolTest, TheRenderersPoolRewindsAtEveryFrameBeginRecord) {
    Slice first;
    onRenderThread([&] {
        VertexBufferAllocator& pool = Renderer::getInstance()->getVertexBufferAllocator();
        EXPECT_EQ(&pool, &Renderer::getInstance()->getVertexBufferAllocator());
        // This use is held across the frame and given back in the second task. Without it the pool
        // could be emptied in between, and the buffer pointer compared there would mean nothing.
        pool.addUsage(1);
        first = take(pool, 2000);
        EXPECT_EQ(first.buffer->getSizePerVertex(), 24);
        // 2000 + 48 fills the buffer exactly, so a slice may end on the last vertex and the next
        // single vertex needs another buffer.
        EXPECT_EQ(take(pool, 48).offset, 2000);  // 2048 to a buffer
        const Slice overflow = take(pool, 1);
        EXPECT_EQ(overflow.buffer, pool.getBuffer(1));
    });
    runFrameAndWait();
    onRenderThread([&] {
        VertexBufferAllocator& pool = Renderer::getInstance()->getVertexBufferAllocator();
        const Slice next = take(pool, 10);
        EXPECT_EQ(next.buffer, first.buffer);
        EXPECT_EQ(next.offset, 0);
        pool.addUsage(-1);
    });
}

TEST_F(BufferPoolTest, AllocationAboveCapacitySlicesFromTheBufferJustMade) {
    onRenderThread([] {
        // Without a command list nothing rewinds this pool, so the slices below follow each other
        // as in one long frame.
        VertexBufferAllocator pool(24, 2048, nullptr);
        // On an empty pool the big buffer becomes buffer 0 and the slice comes from it.
        const Slice big = take(pool, 3000);
        ASSERT_EQ(pool.getBufferCount(), 1u);
        EXPECT_EQ(big.buffer, pool.getBuffer(0));
        // A request above the capacity gets a quarter more than it asked for: 3000 * 5 / 4 = 3750.
        EXPECT_EQ(big.buffer->getVertexNumber(), 3750);
        EXPECT_EQ(big.offset, 0);

        // Buffer 0 still has 750 free vertices, yet the small slice is expected from a new buffer
        // of the normal capacity.
        const Slice after = take(pool, 100);
        EXPECT_EQ(after.buffer, pool.getBuffer(1));
        EXPECT_EQ(after.buffer->getVertexNumber(), 2048);
        EXPECT_EQ(after.offset, 0);

        // Later in a frame a big request skips the buffers too small for it.
        const Slice third = take(pool, 2100);
        ASSERT_EQ(pool.getBufferCount(), 3u);
        EXPECT_EQ(third.buffer, pool.getBuffer(2));
        // Again a quarter on top: 2100 * 5 / 4 = 2625.
        EXPECT_EQ(third.buffer->getVertexNumber(), 2625);

        VertexBuffer* none = nullptr;
        int offset = -1;
        // A request for no vertices is refused and leaves the buffer pointer as it was.
        EXPECT_FALSE(pool.allocate(0, &none, &offset));
        EXPECT_EQ(none, nullptr);
    });
}

TEST_F(BufferPoolTest, VertexUpdatesAreClampedToTheBuffer) {
    onRenderThread([] {
        EXPECT_EQ(VertexBuffer::create(12, 0, GL_STATIC_DRAW), nullptr);
        EXPECT_EQ(VertexBuffer::create(0, 10, GL_STATIC_DRAW), nullptr);
        EXPECT_EQ(IndexBuffer::create(0, 0, GL_STATIC_DRAW), nullptr);
        EXPECT_EQ(IndexBuffer::create(0, -3, GL_STATIC_DRAW), nullptr);

        // The switch is static and is on only around init. The buffer keeps its copy afterwards, 4
        // * 100 = 400 bytes.
        VertexBuffer::enableShadowCopy(true);
        VertexBuffer buffer;
        ASSERT_TRUE(buffer.init(4, 100, GL_DYNAMIC_DRAW));
        VertexBuffer::enableShadowCopy(false);
        ASSERT_EQ(buffer.getShadowCopy().size(), 400u);
        ASSERT_TRUE(buffer.initGL());

        std::vector<std::uint32_t> values(10);
        // The low digits carry the index, so a word read back tells which source entry was written
        // there.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0xA0000000u + static_cast<std::uint32_t>(i);
        setDebugCheckEnabled(true);
        EXPECT_TRUE(buffer.updateVertices(values.data(), 3, -5));  // begin becomes 0
        EXPECT_TRUE(buffer.updateVertices(values.data(), 10, 95));  // 5 vertices written
        setDebugCheckEnabled(false);
        // Vertex 99 is the last one, so a start at 100 leaves nothing to write, and the call fails
        // instead of being clamped to an empty update.
        EXPECT_FALSE(buffer.updateVertices(values.data(), 1, 100));
        EXPECT_FALSE(buffer.updateVertices(values.data(), 0, 0));
        EXPECT_FALSE(buffer.updateVertices(nullptr, 1, 0));

        const std::vector<std::uint8_t> gl = readBack(GL_ARRAY_BUFFER, buffer.getVBO(), 400);
        // All 400 bytes are compared, so the vertices that no update touched must agree as well.
        EXPECT_EQ(gl, buffer.getShadowCopy());
        std::uint32_t word = 0;
        // Vertex 2 holds entry 2: raising the start from -5 to 0 skips no source entries. Likewise
        // vertices 95 and 99 hold entries 0 and 4.
        std::memcpy(&word, gl.data() + 2 * 4, 4);
        EXPECT_EQ(word, 0xA0000002u);
        std::memcpy(&word, gl.data() + 95 * 4, 4);
        EXPECT_EQ(word, 0xA0000000u);
        std::memcpy(&word, gl.data() + 99 * 4, 4);
        EXPECT_EQ(word, 0xA0000004u);
    });
}

TEST_F(BufferPoolTest, IndexUpdatesUseTheIndexSize) {
    onRenderThread([] {
        IndexBuffer::enableShadowCopy(true);
        IndexBuffer shorts, words;
        ASSERT_TRUE(shorts.init(IndexBuffer::INDEX_TYPE_SHORT_16, 8, GL_STATIC_DRAW));
        ASSERT_TRUE(words.init(IndexBuffer::INDEX_TYPE_UINT_32, 8, GL_STATIC_DRAW));
        IndexBuffer::enableShadowCopy(false);
        EXPECT_EQ(shorts.getSizePerIndex(), 2);
        EXPECT_EQ(words.getSizePerIndex(), 4);
        ASSERT_TRUE(shorts.initGL());
        ASSERT_TRUE(words.initGL());

        const std::uint16_t small[4] = {1, 2, 3, 4};
        const std::uint32_t large[4] = {70000, 70001, 70002, 70003};
        EXPECT_TRUE(shorts.updateIndices(small, 4, 6));  // clamped to 2
        EXPECT_TRUE(words.updateIndices(large, 4, 6));
        // Eight indices take 16 bytes as shorts and 32 as words.
        EXPECT_EQ(readBack(GL_ELEMENT_ARRAY_BUFFER, shorts.getVBO(), 16), shorts.getShadowCopy());
        EXPECT_EQ(readBack(GL_ELEMENT_ARRAY_BUFFER, words.getVBO(), 32), words.getShadowCopy());
        std::uint32_t last = 0;
        std::memcpy(&last, words.getShadowCopy().data() + 7 * 4, 4);
        // Index 7 is the second one written from 6 on, so it holds entry 1. The value needs more
        // than 16 bits, which shows that it was not cut to a short.
        EXPECT_EQ(last, 70001u);
        std::uint16_t lastShort = 0;
        std::memcpy(&lastShort, shorts.getShadowCopy().data() + 7 * 2, 2);
        EXPECT_EQ(lastShort, 2);
    });
}

TEST_F(BufferPoolTest, ReplacingAStreamReleasesTheOldBufferOnce) {
    onRenderThread([] {
        auto* first = new VertexBuffer();
        auto* second = new VertexBuffer();
        ASSERT_TRUE(first->init(12, 4, GL_STATIC_DRAW));
        ASSERT_TRUE(second->init(12, 4, GL_STATIC_DRAW));
        auto* data = new VertexData();
        EXPECT_FALSE(data->setStream(nullptr, {}));
        VertexStreamAttribute position{false, 0, 0, GL_FLOAT, 2};
        ASSERT_TRUE(data->setStream(first, position));
        // One reference is the test's from new, the other is the stream's.
        EXPECT_EQ(first->getReferenceCount(), 2);
        // The same attribute is used again, so the new buffer takes the old one's place: the
        // stream count stays 1 and the first buffer is left with the test's reference alone.
        ASSERT_TRUE(data->setStream(second, position));
        EXPECT_EQ(first->getReferenceCount(), 1);
        EXPECT_EQ(second->getReferenceCount(), 2);
        EXPECT_EQ(data->getStreamCount(), 1u);
        EXPECT_EQ(data->getStreamBuffer(0), second);
        // Letting go of the data gives back its reference to the second buffer, so the test's own
        // is the last and is released below.
        data->release();
        EXPECT_EQ(second->getReferenceCount(), 1);
        first->release();
        second->release();
    });
}

}  // namespace
}  // namespace engine::testing
