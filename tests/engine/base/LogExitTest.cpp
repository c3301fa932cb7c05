#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/platform/CrashingChild.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <sstream>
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

// The program's end logs its last lines (the scripts' teardown) just before the workers stop:
// an idle-priority log worker still busy with earlier work writes them before it stops.
TEST(LogExit, LinesQueuedWhenTheWorkersStopAreWritten) {
    inFreshProcess([&] {
        platform::test::TempFolder folder;
        std::filesystem::current_path(folder.path());
        log("first line");
        postToLogWorker([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
        log("last line");
        ThreadTaskManager::destroyInstance();
        std::ifstream in(std::filesystem::path(folder.path()) / "EngineLog.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("first line"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("last line"), std::string::npos) << text.str();
    });
}

}  // namespace
}  // namespace engine
