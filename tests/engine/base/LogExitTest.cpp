#include "engine/base/Log.h"
#include "tests/platform/CrashingChild.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace engine {
namespace {

using testing::inFreshProcess;

// A program that exits while its log worker is still busy writes every line it logged,
// and static destruction never pulls the log out from under the worker.
TEST(LogExit, LinesLoggedBeforeTheExitAreAllWritten) {
    inFreshProcess([&] {
        constexpr int kLines = 3000;
        platform::test::TempFolder folder;
        auto result = platform::test::runCrashingChild(folder.path(), [&] {
            std::filesystem::current_path(folder.path());
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            std::thread other([] {
                for (int i = 0; i < kLines / 2; ++i) log("other %d", i);
            });
            for (int i = 0; i < kLines / 2; ++i) log("main %d", i);
            other.join();
            std::exit(0);
        });
        EXPECT_EQ(result.signal, 0);
        EXPECT_TRUE(result.dump.empty()) << result.dump;
        std::ifstream in(std::filesystem::path(folder.path()) / "EngineLog.txt");
        int mainLines = 0, otherLines = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.find("main ") != std::string::npos) ++mainLines;
            if (line.find("other ") != std::string::npos) ++otherLines;
        }
        EXPECT_EQ(mainLines, kLines / 2);
        EXPECT_EQ(otherLines, kLines / 2);
    });
}

}  // namespace
}  // namespace engine
