// The crash report's net section: a forked child whose script crashes inside OnServerCmd
// reports the command id and its body, one crashing while it expands a frame reports the
// frame; without a delivering client it reads "Nothing".
#include "tests/support/Regex.h"
#include <sys/mman.h>

#include "NetScriptTest.h"
#include "network/NetClientBase.h"
#include "tests/platform/CrashingChild.h"
#include "tests/platform/SkipUnderSanitizer.h"
#include "tests/platform/TempFolder.h"

namespace engine::net::testing {
namespace {

using NetCrashTest = NetScriptTest;

TEST_F(NetCrashTest, CrashInsideOnServerCmdNamesTheCommandAndItsBody)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    GamePeer peer;
    connect(peer);
    run("import ctypes\n"
        "def crash(self, cmd):\n"
        "    if cmd == 42:\n"
        "        ctypes.string_at(0)\n"
        "c.hook = crash\n");
    peer.sendRaw(classicFrame("\x07" "ok") + classicFrame(std::string("\x2A\x01\xAB\xFF", 4)));
    platform::test::TempFolder dumps;
    platform::test::ChildResult result = platform::test::runCrashingChild(dumps.path(), [this] {
        pollUntil("False", "c", 3000);
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_NE(result.dump.find("NetClientData:\nApp Crashed in Server Cmd:42 body:\n01ABFF\nBuriedInfo:"), std::string::npos)
        << result.dump;
}

TEST_F(NetCrashTest, CrashWhileExpandingAFrameShowsTheFrame)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    GamePeer peer;
    connect(peer);
    const uint32_t seed = 0x13572468u;
    run("c.SetSeed(" + std::to_string(seed) + ")");
    peer.seed(seed);
    // Long enough to reach the first whole page of the expansion buffer.
    peer.sendFrame(9, std::string(20000, 'x'));
    platform::test::TempFolder dumps;
    platform::test::ChildResult result = platform::test::runCrashingChild(dumps.path(), [this] {
        const std::span<const uint8_t> buffer = NetExpansionBuffer();
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t first = (reinterpret_cast<uintptr_t>(buffer.data()) + page - 1) & ~(page - 1);
        mprotect(reinterpret_cast<void*>(first), 16 * page, PROT_READ);
        pollUntil("False", "c", 3000);
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_TRUE(std::regex_search(result.dump, std::regex("NetClientData:\nApp Crashed in Expand netdata:\n[0-9A-F]{64,}\nBuriedInfo:")))
        << result.dump;
}

TEST_F(NetCrashTest, WithoutADeliveringClientTheSectionSaysNothing)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    GamePeer peer;
    connect(peer);
    peer.sendRaw(classicFrame("\x07" "ok"));
    ASSERT_TRUE(pollUntil("len(c.got) == 1"));
    platform::test::TempFolder dumps;
    platform::test::ChildResult result = platform::test::runCrashingChild(dumps.path(), [] { platform::crashForTest(); });
    EXPECT_NE(result.dump.find("NetClientData:\nNothing\nBuriedInfo:"), std::string::npos) << result.dump;
    EXPECT_EQ(GetLastNetClient(), nullptr);
    EXPECT_EQ(NetClientDataHex(), "03076F6B");  // the raw frame, its length byte first
}

}  // namespace
}  // namespace engine::net::testing
