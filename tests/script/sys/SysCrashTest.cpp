#include "SysTestHost.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/CrashHandler.h"
#include "platform/EngineVersion.h"
#include "script/sys/CrashPythonStack.h"

namespace engine::testing {
namespace {

TEST_F(SysTest, TestEngineCrashLeavesTheDumpWithThePythonStack)
{
    std::string dumps = (folder_ / "dumps").string();
    std::filesystem::create_directories(dumps);
    pid_t child = fork();
    if (child == 0) {
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        alarm(20);
        platform::installCrashHandler(dumps, platform::kEngineVersion);
        Python::sys::registerCrashPythonStack();  // this process's game thread is the forked one
        run("def provoke_crash():\n    sys_.TestEngineCrash()\n"
            "def game_loop():\n    provoke_crash()\n"
            "game_loop()\n");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::string dump;
    for (const auto& entry : std::filesystem::directory_iterator(dumps)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        dump = text.str();
    }
    EXPECT_EQ(dump.rfind("<crashinfo>\nEngine Ver:3.10.276\n", 0), 0u) << dump;
    size_t stack = dump.find("Python crash stack:\nStack (most recent call first):\n");
    ASSERT_NE(stack, std::string::npos) << dump;
    size_t inner = dump.find("provoke_crash", stack);
    size_t outer = dump.find("game_loop", stack);
    EXPECT_NE(inner, std::string::npos);
    EXPECT_LT(inner, outer);
    EXPECT_LT(outer, dump.find("</crashinfo>"));
}

}  // namespace
}  // namespace engine::testing
