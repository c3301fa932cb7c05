#include "engine/base/Log.h"
#include "tests/platform/SkipUnderSanitizer.h"
#include "tests/platform/CrashingChild.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

using testing::inFreshProcess;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The crash report lands in the open engine log too, written without the log worker.
TEST(LogCrash, CrashReportIsCopiedIntoTheEngineLog) {
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    inFreshProcess([&] {
        platform::test::TempFolder folder;
        auto result = platform::test::runCrashingChild(folder.path(), [&] {
            std::filesystem::current_path(folder.path());
            log("before the fault");
            runOnLogWorker([] {});
            platform::crashForTest();
        });
        EXPECT_EQ(result.signal, SIGSEGV);
        const std::string engineLog = readText(std::filesystem::path(folder.path()) / "EngineLog.txt");
        EXPECT_NE(engineLog.find("before the fault\n"), std::string::npos) << engineLog;
        EXPECT_NE(engineLog.find("<crashinfo>"), std::string::npos) << engineLog;
    });
}

// A fault on the log worker itself still finishes the report: nothing waits on the worker.
TEST(LogCrash, FaultOnTheLogWorkerLeavesTheDump) {
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    inFreshProcess([&] {
        platform::test::TempFolder folder;
        auto result = platform::test::runCrashingChild(folder.path(), [&] {
            std::filesystem::current_path(folder.path());
            log("worker is up");
            runOnLogWorker([] { platform::crashForTest(); });
        });
        EXPECT_EQ(result.signal, SIGSEGV);
        EXPECT_NE(result.dump.find("<crashinfo>"), std::string::npos);
        EXPECT_NE(result.dump.find("</crashinfo>"), std::string::npos);
    });
}

// While an assertion is being reported a fault leaves no dump file; clearing the flag brings
// dumps back.
TEST(LogCrash, AssertFlagSuppressesTheDumpFile) {
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    inFreshProcess([&] {
        for (bool cleared : {false, true}) {
            platform::test::TempFolder folder;
            auto result = platform::test::runCrashingChild(folder.path(), [&] {
                logAssertStack(false);
                if (cleared) clearAssertFlag();
                platform::crashForTest();
            });
            EXPECT_EQ(result.signal, SIGSEGV);
            EXPECT_EQ(result.dump.empty(), !cleared) << "cleared=" << cleared;
        }
    });
}

}  // namespace
}  // namespace engine
