// Capture mode's buffers: reads alternate between the two, a read made stale by new buffers is
// dropped, and a block that could not be had is never read into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/CapturedErrors.h"
#include "windows/CaptureBuffers.h"

namespace engine {
namespace {

int g_allocations = 0;
int g_failingAllocation = -1;  // the call number that fails

void* countedAllocate(std::size_t size) {
    return g_allocations++ == g_failingAllocation ? nullptr : std::calloc(1, size);
}

void countedFree(void* block, std::size_t) { std::free(block); }

class CaptureBuffersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_allocations = 0;
        g_failingAllocation = -1;
    }
};

// Fills the block the next read would fill, as the render thread does, and completes the read.
void readInto(CaptureBuffers& buffers, std::uint8_t value, int width, int height) {
    CaptureBlock* block = buffers.nextBlock();
    ASSERT_NE(block, nullptr);
    std::memset(block->data(), value, block->size());
    buffers.onReadDone(width, height);
}

TEST_F(CaptureBuffersTest, ReadsAlternateAndTheWindowPaintsTheLastCompleteOne) {
    CaptureBuffers buffers(&countedAllocate, &countedFree);
    buffers.reset(2 * 3 * 4, false);
    EXPECT_EQ(buffers.readyIndex(), -1);
    EXPECT_EQ(buffers.readyPicture(), nullptr);
    struct Step {
        std::uint8_t value;
        int ready, next;
    };
    for (const Step& step : {Step{10, 0, 1}, Step{20, 1, 0}, Step{30, 0, 1}}) {
        readInto(buffers, step.value, 2, 3);
        EXPECT_EQ(buffers.readyIndex(), step.ready);
        EXPECT_EQ(buffers.nextIndex(), step.next);
        ASSERT_NE(buffers.readyPicture(), nullptr);
        EXPECT_EQ(buffers.readyPicture()[23], step.value);
        // The buffer filled next is never the one shown.
        EXPECT_NE(buffers.nextBlock()->data(), buffers.readyPicture());
    }
    EXPECT_EQ(buffers.capturedWidth(), 2);
    EXPECT_EQ(buffers.capturedHeight(), 3);
}

TEST_F(CaptureBuffersTest, AReadInFlightWhenTheBuffersAreRemadeIsDroppedAndTheNextFillsBufferZero) {
    CaptureBuffers buffers(&countedAllocate, &countedFree);
    buffers.reset(16, false);
    readInto(buffers, 1, 2, 2);
    buffers.reset(64, true);  // a resize while a read of the old size is on its way
    EXPECT_EQ(buffers.nextIndex(), -1);
    EXPECT_EQ(buffers.readyIndex(), -1);
    EXPECT_EQ(buffers.nextBlock(), nullptr);  // nothing more is asked for until it is back
    EXPECT_FALSE(buffers.onReadDone(2, 2));
    EXPECT_EQ(buffers.readyPicture(), nullptr);
    EXPECT_EQ(buffers.nextIndex(), 0);
    readInto(buffers, 7, 4, 4);
    EXPECT_EQ(buffers.readyIndex(), 0);
    EXPECT_EQ(buffers.capturedWidth(), 4);

    buffers.clear(true);  // leaving capture mode with a read in flight drops it the same way
    EXPECT_EQ(buffers.nextIndex(), -1);
    EXPECT_EQ(buffers.readyPicture(), nullptr);
}

TEST_F(CaptureBuffersTest, ABlockThatCouldNotBeHadIsLoggedAndNeverReadInto) {
    struct Case {
        int failing;  // which of the two blocks fails
        bool firstReadable, secondReadable;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, false}}) {
        g_allocations = 0;
        g_failingAllocation = c.failing;
        testing::CapturedErrors errors;
        CaptureBuffers buffers(&countedAllocate, &countedFree);
        buffers.reset(40, false);
        EXPECT_TRUE(errors.contains("VirtualAllocObject->memory not enough!! dwSize:40")) << errors.joined();
        EXPECT_EQ(buffers.nextBlock() != nullptr, c.firstReadable) << c.failing;
        if (!c.firstReadable) continue;
        readInto(buffers, 5, 2, 5);
        EXPECT_EQ(buffers.nextBlock() != nullptr, c.secondReadable) << c.failing;
        EXPECT_NE(buffers.readyPicture(), nullptr);  // the good block is still shown
    }
}

}  // namespace
}  // namespace engine
