/*
 * Forks a child that crashes on purpose while a script runs, then checks the text of the dump it
 * leaves behind. The parent waits for the child to die, reads the dump folder and hands the text
 * to the test, which looks for the engine's lines and the Python frames. One test faults on the
 * thread that runs the script, the other on a second thread while the script sleeps.
 */
#include "SysTestHost.h"
#include "tests/platform/SkipUnderSanitizer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/CrashHandler.h"
#include "platform/CrashInfo.h"
#include "platform/EngineVersion.h"
#include "script/sys/CrashPythonStack.h"

namespace engine::testing {
namespace {

class SysCrashTest : public SysTest {
protected:
    // Runs body in a forked child (this test's interpreter, the crash handler installed on a
    // folder of its own), expects it to die of SIGSEGV and answers the dump's text.
    template <typename Body>
    std::string crashInChild(Body body)
    {
        std::string dumps = (folder_ / "dumps").string();
        std::filesystem::create_directories(dumps);
        pid_t child = fork();
        if (child == 0) {
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 2);
            // A child that hangs is killed by SIGALRM after 20 seconds, so waitpid returns and the
            // check below fails because the signal is not SIGSEGV.
            alarm(20);
            platform::installCrashHandler(dumps, platform::kEngineVersion);
            Python::sys::registerCrashPythonStack();  // this process's game thread is the forked one
            body();
            // Reached when body returns without a crash. _exit ends the child here, so it does not
            // go on to run the parent's remaining tests, and its normal exit fails the signal
            // check.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
        std::string dump;
        for (const auto& entry : std::filesystem::directory_iterator(dumps)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            dump = text.str();
        }
        return dump;
    }
};

TEST_F(SysCrashTest, TestEngineCrashLeavesTheDumpWithThePythonStack)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    std::string dump = crashInChild([this] {
        run("def provoke_crash():\n    sys_.TestEngineCrash()\n"
            "def game_loop():\n    provoke_crash()\n"
            "game_loop()\n");
    });
    EXPECT_EQ(dump.rfind("<crashinfo>\nEngine Ver:3.10.276\n", 0), 0u) << dump;
    size_t stack = dump.find("Python crash stack:\nStack (most recent call first):\n");
    ASSERT_NE(stack, std::string::npos) << dump;
    size_t inner = dump.find("provoke_crash", stack);
    size_t outer = dump.find("game_loop", stack);
    EXPECT_NE(inner, std::string::npos);
    EXPECT_LT(inner, outer);
    // Also fails when game_loop is missing: outer is then npos, which is less than no other
    // position.
    EXPECT_LT(outer, dump.find("</crashinfo>"));
}

TEST_F(SysCrashTest, FaultOnAnotherThreadReportsTheGameThreadsPythonStack)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    std::string dump = crashInChild([this] {
        std::thread render([] {
            // Leaves the script 200 ms to get into wait_for_frame, the frame the dump is searched
            // for.
            usleep(200000);
            platform::prepareThreadForCrashReports();
            platform::setCrashText(platform::CrashSlot::RenderThread, "ExecCB: record 3 id 41");
            platform::crashForTest();
        });
        render.detach();
        run("import time\ndef wait_for_frame():\n    time.sleep(10)\nwait_for_frame()\n");
    });
    EXPECT_NE(dump.find("Engine Crash-->isExecutingCmdBuffer!\nExecCB: record 3 id 41\n"), std::string::npos) << dump;
    size_t stack = dump.find("Python crash stack:\n(the game thread's stack; the crash is on another thread)\n");
    ASSERT_NE(stack, std::string::npos) << dump;
    EXPECT_NE(dump.find("in wait_for_frame", stack), std::string::npos) << dump;
}

}  // namespace
}  // namespace engine::testing
