#include "SysTestHost.h"

#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {
namespace {

TEST_F(SysTest, SharedMemoryRoundTripAndRefusals)
{
    std::string name = "Local//_ZQM_MAP_systest" + std::to_string(getpid());
    run("name = '" + name + "'\n"
        "sys_.CreateShareMem('', name, 64)\n"
        "sys_.WriteShareMem(9, 'launcher state')\n");
    EXPECT_EQ(evalText("sys_.ReadShareMem(name, 9)"), "launcher state");

    // Another process reads the same block.
    pid_t child = fork();
    if (child == 0)
        _exit(evalText("sys_.ReadShareMem(name, 9)") == "launcher state" ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(errorOf("sys_.ReadShareMem(name, 8)"), "TypeError: ReadShareMem: failed with error 0xE00001FF");
    EXPECT_EQ(errorOf("sys_.WriteShareMem(0, 'x')"), "TypeError: WriteShareMem: failed with error 0xE00001FF");
    EXPECT_EQ(errorOf("sys_.WriteShareMem(1, 'x' * 65)"), "TypeError: WriteShareMem: failed with error 0x6F");
    EXPECT_EQ(errorOf("sys_.CreateShareMem('', name, -32)"), "TypeError: CreateShareMem: failed with error 0x6F");
    run("sys_.DestroyShareMem()");
    EXPECT_EQ(errorOf("sys_.WriteShareMem(1, 'x')"), "TypeError: WriteShareMem: failed with error 0xE00002FF");
    EXPECT_EQ(errorOf("sys_.ReadShareMem(name, 9)"), "TypeError: ReadShareMem: failed with error 0xE00002FF");
}

TEST_F(SysTest, SecondInstanceSeesTheLock)
{
    std::string name = "systest-" + std::to_string(getpid());
    EXPECT_EQ(evalLong("sys_.IsMultiOpen('" + name + "')"), 0);
    pid_t child = fork();
    if (child == 0)  // another program with the same name sees the lock
        _exit(evalLong("sys_.IsMultiOpen('" + name + "')") == 1 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(evalLong("sys_.IsMultiOpen('" + name + "')"), 1);
    EXPECT_NE(engineLog().find("App has been running, this is multi open!"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
