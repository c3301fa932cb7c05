/*
 * Checks how records travel through a pair of command buffers: the game side writes them into one,
 * the hand-off swaps the two, and the render side runs them through the handler table by id. The
 * handlers leave marks in vectors of the fixture, so a test can compare the order of execution
 * with the order of writing. The test bodies that touch buffers go through inFreshProcess, as the
 * handler table belongs to the whole process. Other cases cover growing and shrinking storage,
 * data read back by offset, refused records and execution up to a marker.
 */
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"

#include "LogTestFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace engine {
namespace {

using testing::inFreshProcess;

constexpr uint16_t kMarkId = 300;      // 8 bytes: header + the mark at offset 4
constexpr uint16_t kRuntimeId = 140;   // registered at run time
constexpr uint16_t kZeroSizeId = 301;  // a faulty handler answering 0

// Handlers are plain functions without a context argument, so they reach the fixture's vectors
// through globals; SetUp points these at the current fixture before a record can run.
std::vector<int>* g_marks = nullptr;

uint32_t markHandler(const uint8_t* record) {
    g_marks->push_back(readCommandField<int32_t>(record, 4));
    return 8;
}

uint32_t zeroSizeHandler(const uint8_t*) { return 0; }

constexpr uint16_t kLookAheadId = 302;  // 8 bytes like a mark; notes the marks one and two records ahead
std::vector<int>* g_seenAhead = nullptr;

// With records of 8 bytes, distances 8 and 16 are the next record and the one after it. A null
// answer is noted as -1, which no test uses as a mark for this handler.
uint32_t lookAheadHandler(const uint8_t* record) {
    for (uint32_t distance : {8u, 16u}) {
        const uint8_t* ahead = ZQCommandBuffer::bytesAhead(record, distance, 8);
        g_seenAhead->push_back(ahead ? readCommandField<int32_t>(ahead, 4) : -1);
    }
    return 8;
}

// The size of 8 must agree with what the handler of the given id answers, and the mark sits at
// offset 4, behind the header, where the handlers read it.
bool writeMark(ZQCommandBuffer& buffer, int mark, uint8_t flag, uint16_t id = kMarkId) {
    uint8_t* record = beginCommandRecord(buffer, 8, id, flag);
    if (!record) return false;
    writeCommandField<int32_t>(record, 4, mark);
    return true;
}

// The two buffers stay in place for the whole test; game_ and render_ are the roles, and the
// hand-off exchanges just these pointers. After it, a test finds the records it wrote through
// render_.
class CommandBufferTest : public testing::LogTestFolder {
protected:
    void SetUp() override {
        LogTestFolder::SetUp();
        registerCommandHandlers();
        installCommandHandler(kMarkId, markHandler);
        installCommandHandler(kZeroSizeId, zeroSizeHandler);
        installCommandHandler(kLookAheadId, lookAheadHandler);
        g_marks = &marks_;
        g_seenAhead = &seenAhead_;
        collectErrors();
    }

    // What the render thread does at the hand-off: reset its own buffer, exchange the two.
    void handOff() {
        // The reset has to come before the swap: it empties the buffer already executed, which the
        // game side records into next. After the swap it would wipe the records about to run.
        render_->reset();
        std::swap(game_, render_);
    }

    void executeRender(const std::function<void()>& frameTasks = {}) { render_->execute(frameTasks); }

    std::vector<int> marks_;
    std::vector<int> seenAhead_;
    ZQCommandBuffer a_{"GameThread", 1024};
    ZQCommandBuffer b_{"RenderThread", 1024};
    ZQCommandBuffer* game_ = &a_;
    ZQCommandBuffer* render_ = &b_;
};

TEST(CommandRecordSize, AlignsToFourBytes) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}};
    for (auto [size, aligned] : cases) EXPECT_EQ(alignCommandSize(size), aligned) << size;
}

TEST_F(CommandBufferTest, ARequestEndingAtTheCapacityGrowsTheBufferAndKeepsItsBytes) {
    inFreshProcess([&] {
        ZQCommandBuffer buffer("small", 16);
        ASSERT_TRUE(writeMark(buffer, 41, 0));
        // Data takes space but is no record: 8 + 4 gives 12 bytes used, and the count further down
        // is 2, for the mark and the alloc.
        uint8_t* data = buffer.allocData(4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(buffer.capacity(), 16u);
        EXPECT_EQ(buffer.getUsedSize(), 12u);
        // These 4 bytes would end exactly at the capacity, 12 + 4 = 16, and that already counts as
        // full: the buffer grows by half, from 16 to 24.
        ASSERT_NE(buffer.alloc(4), nullptr);
        EXPECT_EQ(buffer.capacity(), 24u);
        EXPECT_EQ(buffer.getUsedSize(), 16u);
        EXPECT_EQ(buffer.recordCount(), 2);
        // Read again by offset, since growing may move the storage and leave older pointers
        // dangling.
        const uint8_t* kept = buffer.dataAt(0, 8);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(readCommandField<int32_t>(kept, 4), 41);
    });
}

TEST_F(CommandBufferTest, AGrownBufferShrinksAtTheFifthLightReset) {
    inFreshProcess([&] {
        constexpr uint32_t kTwoMiB = 2u * 1024 * 1024;
        ZQCommandBuffer buffer("GameThread", kTwoMiB);
        ASSERT_NE(buffer.alloc(kTwoMiB - 1024), nullptr);
        // 1024 bytes are left and 2048 are asked for, so the capacity grows by half, from 2 to 3
        // MiB.
        ASSERT_NE(buffer.alloc(2048), nullptr);
        EXPECT_EQ(buffer.capacity(), 3u * 1024 * 1024);

        buffer.reset();  // still finds the heavy frame in use: does not count
        EXPECT_EQ(buffer.capacity(), 3u * 1024 * 1024);
        EXPECT_EQ(buffer.getUsedSize(), 0u);
        EXPECT_EQ(buffer.recordCount(), 0);
        for (int light = 1; light <= 5; ++light) {
            ASSERT_NE(buffer.alloc(64), nullptr);
            if (light == 3) {  // a heavy frame between light ones neither counts nor restarts the countdown
                // This reset is the third light one. The 2 MiB then allocated fit into the grown
                // buffer, and the reset below, which finds them in use, is passed over; rounds 4
                // and 5 bring the light resets to five, and the buffer returns to its first
                // capacity.
                buffer.reset();
                ASSERT_NE(buffer.alloc(kTwoMiB), nullptr);
                EXPECT_EQ(buffer.capacity(), 3u * 1024 * 1024);
            }
            buffer.reset();
            EXPECT_EQ(buffer.capacity(), light < 5 ? 3u * 1024 * 1024 : kTwoMiB) << light;
        }
    });
}

TEST_F(CommandBufferTest, FlagOneRecordsAtTheHeadRunBeforeTheFrameTasks) {
    inFreshProcess([&] {
        constexpr int kTasks = -1;
        writeMark(*game_, 1, 1);
        writeMark(*game_, 2, 1);
        writeMark(*game_, 3, 0);
        writeMark(*game_, 4, 1);  // behind a flag-0 record: runs after the tasks
        handOff();
        executeRender([&] { marks_.push_back(kTasks); });
        EXPECT_EQ(marks_, (std::vector<int>{1, 2, kTasks, 3, 4}));
        EXPECT_FALSE(render_->isExecuting());

        marks_.clear();
        // With a flag-0 record at the head there is nothing to run early: the tasks come first,
        // and the flag of mark 6 has no effect.
        writeMark(*game_, 5, 0);
        writeMark(*game_, 6, 1);
        handOff();
        executeRender([&] { marks_.push_back(kTasks); });
        EXPECT_EQ(marks_, (std::vector<int>{kTasks, 5, 6}));
        EXPECT_TRUE(errors_.empty());
    });
}

TEST_F(CommandBufferTest, HandlersSeeAheadOnlyTheRecordsBeingExecuted) {
    inFreshProcess([&] {
        // Two frames later the same storage holds three records before the bytes of the old five.
        for (int frame : {0, 1, 2}) {
            const int count = frame == 0 ? 5 : frame == 1 ? 1 : 3;
            for (int mark = 1; mark <= count; ++mark) writeMark(*game_, mark, 0, kLookAheadId);
            handOff();
            seenAhead_.clear();
            executeRender();
        }
        // In the last frame the first record sees marks 2 and 3, the second sees 3 and then the
        // end, the third sees nothing. Without the limit at the used size the second would read
        // the old mark 4 at distance 16.
        EXPECT_EQ(seenAhead_, (std::vector<int>{2, 3, 3, -1, -1, -1}));
        // Even distance 0 inside the used bytes gives null here, because the buffer is no longer
        // executing.
        const uint8_t* afterwards = ZQCommandBuffer::bytesAhead(render_->dataAt(0, 8), 0, 8);
        EXPECT_EQ(afterwards, nullptr);
    });
}

TEST_F(CommandBufferTest, DataRecordsAreReadByOffsetAfterTheSwap) {
    inFreshProcess([&] {
        const char payload[] = {'h', 'e', 'l', 'l', 'o'};
        std::vector<std::function<void()>> renderTasks;
        std::string seen;

        writeMark(*game_, 1, 0);
        const auto offset = writeDataRecord(*game_, payload, sizeof payload);
        ASSERT_TRUE(offset);
        // The offset names the payload, so the header size is taken off to reach the start of the
        // record.
        EXPECT_EQ(game_->getUsedSize() - (*offset - DataBlockRecord::kSize), 16u);  // 8 + 5 rounded up
        writeMark(*game_, 2, 0);
        // The task keeps the offset by value, not a pointer: it looks the bytes up through
        // render_, which names the recorded buffer only after the swap.
        renderTasks.push_back([&, at = *offset] {
            const uint8_t* bytes = render_->dataAt(at, sizeof payload);
            ASSERT_NE(bytes, nullptr);
            seen.assign(reinterpret_cast<const char*>(bytes), sizeof payload);
        });
        handOff();
        // The game thread goes on recording into the other buffer while the render side executes.
        writeMark(*game_, 3, 0);
        executeRender([&] {
            for (auto& task : renderTasks) task();
        });
        EXPECT_EQ(seen, "hello");
        EXPECT_EQ(marks_, (std::vector<int>{1, 2}));
        // The start is valid, but 1024 bytes from there would pass the end of the used bytes, so
        // the whole range is refused.
        EXPECT_EQ(render_->dataAt(*offset, 1024), nullptr);

        // A payload that is already a multiple of four gets no padding: 8 + 8 = 16, the same size
        // as for the 5 bytes above.
        const char eight[8] = {};
        const auto second = writeDataRecord(*game_, eight, sizeof eight);
        ASSERT_TRUE(second);
        EXPECT_EQ(game_->getUsedSize() - (*second - DataBlockRecord::kSize), 16u);
        EXPECT_TRUE(errors_.empty());
    });
}

TEST_F(CommandBufferTest, ARegistrationAndTheFirstUseInOneFrameRunInThatOrder) {
    inFreshProcess([&] {
        static RuntimeCommand runtime(kRuntimeId, markHandler);
        // No handler is installed when the id is first handed out. The first frame therefore holds
        // two records, the registration and the mark, and the mark finds its handler only if the
        // registration runs ahead of it, though the mark has flag 1.
        EXPECT_EQ(findCommandHandler(kRuntimeId), nullptr);
        for (int frame = 0; frame < 2; ++frame) {
            const auto id = runtime.acquire(*game_);
            ASSERT_TRUE(id);
            writeMark(*game_, 10 + frame, 1, *id);
            EXPECT_EQ(game_->recordCount(), frame == 0 ? 2 : 1);  // registered once
            handOff();
            executeRender();
        }
        EXPECT_EQ(marks_, (std::vector<int>{10, 11}));
        EXPECT_EQ(render_->executedIds().back(), kRuntimeId);
        EXPECT_TRUE(errors_.empty());
    });
}

TEST_F(CommandBufferTest, RefusedRecordsDropTheRestOfTheirBufferWithOneErrorLine) {
    inFreshProcess([&] {
        // The ids fail at three different points: 1024 is the first one past the table, 500 is
        // inside it but empty, and the last one has a handler whose answer would not move
        // execution forward.
        const struct { const char* what; uint16_t id; } cases[] = {
            {"outside the handler table", 1024},
            {"has no handler", 500},
            {"answered size 0", kZeroSizeId},
        };
        for (const auto& c : cases) {
            errors_.clear();
            marks_.clear();
            writeMark(*game_, 1, 0);
            writeMark(*game_, 2, 0, c.id);
            writeMark(*game_, 3, 0);
            handOff();
            executeRender();
            // Mark 3 is valid by itself but lies behind the refused record, so it is dropped with
            // it.
            EXPECT_EQ(marks_, (std::vector<int>{1})) << c.what;
            ASSERT_EQ(errors_.size(), 1u) << c.what;
            EXPECT_NE(errors_[0].find(c.what), std::string::npos) << errors_[0];
            // The position is moved to the end as if the rest had run, which leaves executeUntil
            // nothing to do, even for offset 0.
            EXPECT_EQ(render_->executedOffset(), render_->getUsedSize());
            EXPECT_FALSE(render_->executeUntil(0));

            writeMark(*game_, 4, 0);  // the next frame runs again
            handOff();
            executeRender();
            EXPECT_EQ(marks_.back(), 4);
        }
    });
}

TEST_F(CommandBufferTest, TheRegistrationRefusesIdsOutsideTheTable) {
    inFreshProcess([&] {
        // Writing the record succeeds; the id is refused when the record runs. Unlike an id
        // without a handler, this costs one error line and nothing else: mark 1 behind it still
        // runs.
        ASSERT_TRUE(writeRegistrationRecord(*game_, 1500, markHandler));
        writeMark(*game_, 1, 1);
        handOff();
        executeRender();
        EXPECT_EQ(marks_, (std::vector<int>{1}));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("1500"), std::string::npos);
        EXPECT_FALSE(installCommandHandler(1024, markHandler));
    });
}

TEST_F(CommandBufferTest, ExecuteUntilStopsOnTheFlushMarker) {
    inFreshProcess([&] {
        writeMark(*game_, 1, 0);
        const auto marker = writeFlushMarker(*game_);
        ASSERT_TRUE(marker);
        writeMark(*game_, 2, 0);
        handOff();
        std::vector<int> seenByTask;
        executeRender([&] {
            // A task can run the buffer ahead up to a marker's offset. Mark 1 is done when the
            // call returns, and execute then goes on behind the marker, so no record runs twice;
            // the marker shows up in the executed ids as 100.
            EXPECT_TRUE(render_->executeUntil(*marker));
            seenByTask = marks_;
        });
        EXPECT_EQ(seenByTask, (std::vector<int>{1}));
        EXPECT_EQ(marks_, (std::vector<int>{1, 2}));
        EXPECT_EQ(render_->executedIds(), (std::vector<uint16_t>{kMarkId, 100, kMarkId}));
    });
}

TEST_F(CommandBufferTest, ExecCBListsTheExecutedIds) {
    inFreshProcess([&] {
        writeMark(*game_, 1, 0);
        writeFlushMarker(*game_);
        std::string text;
        game_->ExecCB(text);
        // Before execution the total already counts both records, while the index is -1 and the id
        // line is empty. Afterwards the index is that of the last record run, counted from 0.
        EXPECT_EQ(text, "ExecCB: totalCmd:2 curExeIndex:-1\n\n");
        handOff();
        executeRender();
        text.clear();
        render_->ExecCB(text);
        EXPECT_EQ(text, "ExecCB: totalCmd:2 curExeIndex:1\n300-100-\n");
    });
}

}  // namespace
}  // namespace engine
