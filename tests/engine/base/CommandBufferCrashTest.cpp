/*
 * Executes command records in a child process that is made to crash and checks what the crash dump
 * tells about them. The handlers are installed before the records are written and executed, and
 * the parent sees nothing but the child's signal and its dump text. One child faults inside a
 * handler, the other once execute has returned, so the pair shows that the trace in the dump
 * depends on the buffer being in execution.
 */
#include "engine/base/CommandBuffer.h"
#include "tests/platform/SkipUnderSanitizer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "tests/platform/CrashingChild.h"
#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>

namespace engine {
namespace {

constexpr uint16_t kQuietId = 310;
constexpr uint16_t kFaultId = 311;

// The answer is the record's size in bytes and matches the 4 given to beginCommandRecord: a bare
// header without fields.
uint32_t quietHandler(const uint8_t*) { return 4; }
uint32_t faultHandler(const uint8_t*) { platform::crashForTest(); }

// A fault inside a record's handler reports the records run so far; once the buffer has
// finished executing, a later fault carries no trace.
TEST(CommandBufferCrash, FaultWhileExecutingReportsTheExecutedIds) {
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    platform::test::TempFolder folder;
    auto result = platform::test::runCrashingChild(folder.path(), [] {
        registerCommandHandlers();
        installCommandHandler(kQuietId, quietHandler);
        installCommandHandler(kFaultId, faultHandler);
        ZQCommandBuffer buffer("RenderThread", 1024);
        beginCommandRecord(buffer, 4, kQuietId, 0);
        beginCommandRecord(buffer, 4, kQuietId, 0);
        beginCommandRecord(buffer, 4, kFaultId, 0);
        buffer.execute({});
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    // The record that faults is already counted: it is the third, so index 2, and its id 311
    // closes the list although its handler did not return.
    EXPECT_NE(result.dump.find("Engine Crash-->isExecutingCmdBuffer!\nExecCB: totalCmd:3 curExeIndex:2\n310-310-311-\n"),
              std::string::npos)
        << result.dump;
}

TEST(CommandBufferCrash, FaultAfterExecutionCarriesNoTrace) {
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    platform::test::TempFolder folder;
    auto result = platform::test::runCrashingChild(folder.path(), [] {
        registerCommandHandlers();
        installCommandHandler(kQuietId, quietHandler);
        ZQCommandBuffer buffer("RenderThread", 1024);
        beginCommandRecord(buffer, 4, kQuietId, 0);
        buffer.execute({});
        platform::crashForTest();
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_EQ(result.dump.find("isExecutingCmdBuffer"), std::string::npos) << result.dump;
}

}  // namespace
}  // namespace engine
