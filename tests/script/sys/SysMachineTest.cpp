/*
 * Checks the functions that reach beyond one interpreter: shared memory, the instance lock and the
 * hardware names. Forked children stand for the other program and report through their exit
 * status, which the parent turns into an expectation. Device names are gathered by a worker whose
 * result becomes visible only when the game-thread queue is pumped.
 */
#include "SysTestHost.h"
#include "tests/support/FreshProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {
namespace {

TEST_F(SysTest, SharedMemoryRoundTripAndRefusals)
{
    // The process id in the name keeps test processes that run at the same time off each other's
    // block.
    std::string name = "Local//_ZQM_MAP_systest" + std::to_string(getpid());
    run("name = '" + name + "'\n"
        "sys_.CreateShareMem('', name, 64)\n"
        "sys_.WriteShareMem(9, 'launcher state')\n");
    EXPECT_EQ(evalText("sys_.ReadShareMem(name, 9)"), "launcher state");

    // Another process reads the same block.
    pid_t child = fork();
    // _exit carries the child's answer as its status and keeps it out of the rest of this test.
    if (child == 0)
        _exit(evalText("sys_.ReadShareMem(name, 9)") == "launcher state" ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The block was written with id 9, so reading it with 8 is refused; ids also have to be above
    // 0 on writing.
    EXPECT_EQ(errorOf("sys_.ReadShareMem(name, 8)"), "TypeError: ReadShareMem: failed with error 0xE00001FF");
    EXPECT_EQ(errorOf("sys_.WriteShareMem(0, 'x')"), "TypeError: WriteShareMem: failed with error 0xE00001FF");
    EXPECT_EQ(errorOf("sys_.WriteShareMem(1, 'x' * 65)"), "TypeError: WriteShareMem: failed with error 0x6F");
    EXPECT_EQ(errorOf("sys_.CreateShareMem('', name, -33)"), "TypeError: CreateShareMem: failed with error 0x6F");
    // -32 asks for the 64 KiB block.
    run("sys_.CreateShareMem('', name, -32); sys_.WriteShareMem(4, 'y' * 65504)");
    // The largest text is the block less 32 bytes: 65536 - 32 = 65504. One byte more is refused
    // below.
    EXPECT_EQ(evalLong("len(sys_.ReadShareMem(name, 4))"), 65504);
    EXPECT_EQ(errorOf("sys_.WriteShareMem(4, 'y' * 65505)"), "TypeError: WriteShareMem: failed with error 0x6F");
    // With a backing file the block is stored through to it.
    const std::string file = ::testing::TempDir() + "sysshm-" + std::to_string(getpid());
    run("sys_.CreateShareMem('" + file + "', name, 8); sys_.WriteShareMem(3, 'disk')\n"
        "stored = open('" + file + "', 'rb').read()");
    // The file is 40 bytes, 32 more than the 8 asked for. Bytes 4 to 7 hold the id 3, bytes 8 to
    // 11 the length 4, and the text starts at offset 31; the bytes between are not compared.
    EXPECT_EQ(evalText("repr(len(stored)) + repr(stored[:12] + stored[31:])"),
              "40b'\\xff\\xdb\\x11\\x12\\x03\\x00\\x00\\x00\\x04\\x00\\x00\\x00disk\\x00\\x00\\x00\\x00\\x00'");
    unlink(file.c_str());
    run("sys_.DestroyShareMem()");
    EXPECT_EQ(errorOf("sys_.WriteShareMem(1, 'x')"), "TypeError: WriteShareMem: failed with error 0xE00002FF");
    EXPECT_EQ(errorOf("sys_.ReadShareMem(name, 9)"), "TypeError: ReadShareMem: failed with error 0xE00002FF");
}

TEST_F(SysTest, SecondInstanceSeesTheLock)
{
    // The instance lock, once taken, is held for the rest of the process.
    inFreshProcess([this] {
        {
            std::string name = "systest-" + std::to_string(getpid());
            // The first call takes the lock and answers 0. The child's call and this process's own
            // second call both answer 1.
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
        TearDown();
    });
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(SysTest, DriveIdAndDeviceNames)
{
    EXPECT_EQ(evalLong("0 <= sys_.GetDriveID() <= 699999999 and sys_.GetDriveID(3) == sys_.GetDriveID()"), 1);
    EXPECT_EQ(evalLong("sys_.GetDriveProductID() == sys_.GetDriveProductID().upper()"), 1);
    EXPECT_EQ(evalText("(sys_.GetDeviceName(0), sys_.GetDeviceName(9))"), "([], [])");
    // Splits at the first colon only, so a colon inside a model name is kept.
    run("processors = [line.split(':', 1)[1].strip() for line in open('/proc/cpuinfo') if line.startswith('model name')]");
    EXPECT_EQ(evalLong("sys_.GetDeviceName(8) == processors"), 1);

    // The collection's state turns ready on the game thread only: until the queue runs, a
    // second start is refused and the names are not offered.
    EXPECT_EQ(evalText("sys_.CreateThreadToGetDeviceName()"), "True");
    EXPECT_EQ(evalText("(sys_.CreateThreadToGetDeviceName(), sys_.GetDeviceNameInThread())"), "(False, (False, None))");
    ASSERT_TRUE(pumpUntil("sys_.GetDeviceNameInThread()[0]"));
    EXPECT_EQ(evalText("sorted(sys_.GetDeviceNameInThread()[1])"), "[1, 2, 3, 4, 5, 6, 7]");
    EXPECT_EQ(evalLong("sys_.GetDeviceNameInThread()[1][6] == sys_.GetDeviceName(6)"), 1);
    EXPECT_EQ(evalLong("sys_.GetDeviceName(8) == processors"), 1);  // never in the map, collected at once
    // A finished collection can be started again, and doing so withdraws the earlier names until
    // the new ones arrive.
    EXPECT_EQ(evalText("sys_.CreateThreadToGetDeviceName()"), "True");
    EXPECT_EQ(evalText("sys_.GetDeviceNameInThread()"), "(False, None)");
    // Waits for the second collection too, so that its result is handed over before TearDown
    // destroys the director.
    ASSERT_TRUE(pumpUntil("sys_.GetDeviceNameInThread()[0]"));
}

}  // namespace
}  // namespace engine::testing
