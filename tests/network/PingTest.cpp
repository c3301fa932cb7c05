// C_net.Ping and GetPingResult against the UDP echo peer.
#include "tests/support/Regex.h"

#include <sched.h>
#include <sys/resource.h>

#include <condition_variable>
#include <filesystem>
#include <set>

#include "NetScriptTest.h"
#include "UdpEchoPeer.h"
#include "network/NetClock.h"
#include "network/PingThread.h"

namespace engine::net::testing {
namespace {

class PingTest : public NetScriptTest {
protected:
    void TearDown() override {
        releaseThread();
        StopPingThread();
        setNetClock(nullptr);
        NetScriptTest::TearDown();
    }
    // GetPingResult until it answers something other than "" (bounded). With an injected
    // clock, each wait moves it on by the step.
    std::string nextResult(uint64_t stepMs = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const std::string text = evalText("C_net.GetPingResult()");
            if (!text.empty()) return text;
            advance(stepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "<none>";
    }
    void useInjectedClock() {
        setNetClock([this] {
            std::unique_lock guard(clockLock_);
            threadHeld_ = holding_;
            clockChanged_.notify_all();
            clockChanged_.wait(guard, [this] { return !holding_; });
            threadHeld_ = false;
            return now_;
        });
    }
    void advance(uint64_t ms) {
        std::lock_guard guard(clockLock_);
        now_ += ms;
    }
    // Holds the ping thread in its next reading of the clock (it reads it every pass, holding
    // the task lock: nothing may ask for a result meanwhile) until releaseThread().
    bool holdThread() {
        std::unique_lock guard(clockLock_);
        holding_ = true;
        return clockChanged_.wait_for(guard, std::chrono::seconds(20), [this] { return threadHeld_; });
    }
    void releaseThread() {
        std::lock_guard guard(clockLock_);
        holding_ = false;
        clockChanged_.notify_all();
    }
    std::mutex clockLock_;
    std::condition_variable clockChanged_;
    bool holding_ = false;
    bool threadHeld_ = false;
    uint64_t now_ = 5000000;
};

TEST_F(PingTest, EchoedProbesGiveTheAverageAndTheReplyCount)
{
    UdpEchoPeer peer(false, {10, 20, 31});
    EXPECT_EQ(evalLong("C_net.Ping('127.0.0.1:" + std::to_string(peer.port()) + "', 3, 1, 5000)"), 0);
    const std::string line = nextResult();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(127\.0\.0\.1,(\d+),3)"))) << line;
    // The delays are a floor; a loaded machine only adds to them.
    EXPECT_GE(std::stoi(match[1]), 20) << line;
    EXPECT_EQ(nextResult(), "DONE");
    EXPECT_EQ(peer.received(), 3);
}

// Echoes that came in time wait while the idle-priority thread is held up past the timeout:
// each is read before the timeout is judged, all in one pass, and timed when read.
TEST_F(PingTest, RepliesThatWaitedWhileTheThreadWasHeldUpCountPastTheTimeout)
{
    useInjectedClock();
    UdpEchoPeer peer(false, {UdpEchoPeer::kHold});
    EXPECT_EQ(evalLong("C_net.Ping('127.0.0.1:" + std::to_string(peer.port()) + "', 3, 10, 100)"), 0);
    // Probes at 0, 10 and 20 ms.
    for (int probe = 1; probe <= 3; ++probe) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (peer.received() < probe && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(peer.received(), probe);
        if (probe < 3) advance(10);
    }
    ASSERT_TRUE(holdThread());
    ASSERT_TRUE(peer.releaseHeld());
    advance(81);  // 101 ms after the first probe
    releaseThread();
    // Read at 101 ms: trips of 101, 91 and 81 ms.
    EXPECT_EQ(nextResult(), "127.0.0.1,91,3");
    EXPECT_EQ(nextResult(), "DONE");
}

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(std::stoi(entry.path().filename()));
    return ids;
}

// The thread measures time, so it keeps the normal priority: in the idle class a busy
// processor held it for seconds.
TEST_F(PingTest, TheThreadKeepsTheNormalPriority)
{
    const std::set<pid_t> before = threadIds();
    UdpEchoPeer peer(false, {0});
    const std::set<pid_t> withPeer = threadIds();
    EXPECT_EQ(evalLong("C_net.Ping('127.0.0.1:" + std::to_string(peer.port()) + "', 1, 1, 5000)"), 0);
    // Answered: the thread has set itself up and runs until the test's end.
    EXPECT_TRUE(std::regex_match(nextResult(), std::regex(R"(127\.0\.0\.1,\d+,1)")));
    std::vector<std::pair<int, int>> started;
    for (pid_t id : threadIds())
        if (!withPeer.count(id) && !before.count(id))
            started.emplace_back(sched_getscheduler(id), getpriority(PRIO_PROCESS, static_cast<id_t>(id)));
    EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{SCHED_OTHER, getpriority(PRIO_PROCESS, 0)}}));
}

TEST_F(PingTest, IPv6EntriesTakeTheirPortAfterAHyphen)
{
    UdpEchoPeer peer(true, {0});
    EXPECT_EQ(evalLong("C_net.Ping('::1-" + std::to_string(peer.port()) + "', 2, 1, 5000, includeIPv6=True)"), 0);
    EXPECT_TRUE(std::regex_match(nextResult(), std::regex(R"(::1,\d+,2)")));
    EXPECT_EQ(nextResult(), "DONE");
}

TEST_F(PingTest, SilentHostTimesOutThenDone)
{
    useInjectedClock();
    UdpEchoPeer silent(false, {-1});
    // Two entries, the second without a port (60131, nobody there either).
    EXPECT_EQ(evalLong("C_net.Ping('127.0.0.1:" + std::to_string(silent.port()) + ";localhost', 2, 10, 100)"), 0);
    EXPECT_EQ(evalText("C_net.GetPingResult()"), "");
    std::vector<std::string> lines = {nextResult(20), nextResult(20)};
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"127.0.0.1,0,0", "localhost,0,0"}));
    EXPECT_EQ(nextResult(), "DONE");
}

TEST_F(PingTest, PendingHostIsReplacedAndIdleStopKeepsUnreadResults)
{
    useInjectedClock();
    UdpEchoPeer silent(false, {-1});
    const std::string entry = "'127.0.0.1:" + std::to_string(silent.port()) + "'";
    EXPECT_EQ(evalLong("C_net.Ping(" + entry + ", 3, 10, 100)"), 0);
    EXPECT_EQ(evalLong("C_net.Ping(" + entry + ", 1, 10, 100)"), 0);
    // The task finishes while nobody asks; then the process stays idle far beyond the 2 s rule.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (silent.received() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    advance(101);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    advance(10000);
    // One line: the second request replaced the first.
    EXPECT_EQ(nextResult(), "127.0.0.1,0,0");
    EXPECT_EQ(nextResult(), "DONE");

    EXPECT_EQ(evalLong("C_net.Ping('', 1, 1, 1)"), -3);
    EXPECT_EQ(evalLong("C_net.Ping('" + std::string(65, 'h') + ":1', 1, 1, 1)"), -3);
    EXPECT_EQ(PingStart("127.0.0.1:1", 1, -1, 1, false), -12);
}

}  // namespace
}  // namespace engine::net::testing
