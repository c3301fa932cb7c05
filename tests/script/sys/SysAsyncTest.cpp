// Functions that answer later, on the game thread's queue of the director's scheduler.
#include "SysTestHost.h"

#include <unistd.h>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

class SysAsyncTest : public SysTest {
protected:
    void SetUp() override
    {
        SysTest::SetUp();
        Director::getInstance();  // the program's director, whose scheduler runs the queue
        run("got = []\ndef cb(*args): got.append(args)\nroot = r'" + folder_.string() + "/'");
    }
};

TEST_F(SysAsyncTest, UnzipOnItsOwnThreadReportsOnTheGameThread)
{
    run(R"(
import zipfile
with zipfile.ZipFile(root + 'a.zip', 'w') as z: z.writestr('dir/f.txt', 'x')
sys_.UnZipFileAsync(root + 'none.zip', root + 'out', 1, cb, None)
)");
    ASSERT_TRUE(pumpUntil("len(got) == 1"));
    // One callback slot: a request started later takes it over, so each waits for the last.
    run("sys_.UnZipFileAsync(root + 'a.zip', root + 'out', 1, cb, None)");
    ASSERT_TRUE(pumpUntil("len(got) == 2"));
    EXPECT_EQ(evalText("repr(got)"), "[(0, 'Open file failed!:" + folder_.string() + "/none.zip'), (1, 'success')]");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "out" / "dir" / "f.txt"));
}

TEST_F(SysAsyncTest, HostLookupAnswersLater)
{
    run("sys_.GetHostByNameAsync('localhost', cb)");
    ASSERT_TRUE(pumpUntil("len(got) == 1"));
    EXPECT_EQ(evalLong("got[0][0] in ('127.0.0.1', '::1')"), 1);
}

TEST_F(SysAsyncTest, PickersAndAlertsAnswerAsIfCancelledOrConfirmed)
{
    EXPECT_EQ(evalText("repr(sys_.BrowseAndGetFilePath('t', ['All', '*.*'], asyncCallback=cb))"), "None");
    EXPECT_EQ(evalText("repr(sys_.ShowAlertView('Title', 'Message', ('OK', 'Cancel'), cb))"), "None");
    EXPECT_EQ(evalLong("len(got)"), 0);  // both answer from the queue, after the call returned
    ASSERT_TRUE(pumpUntil("len(got) == 2"));
    EXPECT_EQ(evalText("repr(got)"), "[('',), (0,)]");
    EXPECT_NE(engineLog().find("Alert: Title: Message"), std::string::npos);
}

TEST_F(SysAsyncTest, MemoryFiguresArriveEveryIntervalFrames)
{
    // The processor count is logged once in a process.
    inFreshProcess([this] {
        {
            run("mem = []\n"
                "assert sys_.SetMemoryInfoCallback(lambda *a: mem.append(a), 2) == 1\n"
                "sys_.SetProcessInfoCallback(cb, 1)\n");
            ASSERT_TRUE(pumpUntil("len(mem) >= 2"));
            EXPECT_EQ(evalLong("all(len(m) == 4 for m in mem)"), 1);
            EXPECT_EQ(evalLong("mem[0][0] >= mem[0][1] > 0 and mem[0][2] > 0 and 0 <= mem[0][3] <= 100"), 1)
                << evalText("repr(mem)");
            // Interval 0 stops the sampling: no figure arrives any more.
            run("sys_.SetMemoryInfoCallback(lambda *a: mem.append(a), 0)\nseen = len(mem)");
            for (int i = 0; i < 20; ++i)
                Director::getInstance()->getScheduler()->update(0.0f);
            usleep(100000);
            for (int i = 0; i < 5; ++i)
                Director::getInstance()->getScheduler()->update(0.0f);
            EXPECT_LE(evalLong("len(mem) - seen"), 1);  // at most the sample already in flight
            EXPECT_EQ(evalLong("all(len(p) == 2 and p[0] > 0 and p[1] > 0 for p in got)"), 1);
            EXPECT_NE(engineLog().find("cpu count = "), std::string::npos);
        }
        TearDown();
    });
}

TEST_F(SysAsyncTest, IoFiguresAreRatesOfTheSystemAndTheProcess)
{
    run("io = []; mine = []\n"
        "sys_.SetIoInfoCallback(lambda *a: io.append(a), 1, lambda *a: mine.append(a))\n");
    // Some I/O of our own between samples; the first sample is only the baseline.
    for (int i = 0; i < 30 && evalLong("len(io)") == 0; ++i) {
        run("open(root + 'io.bin', 'wb').write(b'x' * 65536)\nopen(root + 'io.bin', 'rb').read()\n"
            "import os; os.sync()");
        pumpUntil("len(io) > 0");
    }
    ASSERT_GT(evalLong("len(io)"), 0) << "no I/O seen in /proc/<pid>/io";
    EXPECT_EQ(evalLong("len(io[0]) == 6 and len(mine) == len(io) and len(mine[0]) == 6"), 1);
    EXPECT_EQ(evalLong("all(v >= 0 for v in io[0] + mine[0])"), 1);
    // The system's figures sum every readable process, ours among them; a process that ends
    // between two samples takes its counters with it instead of making a rate negative.
    run("import subprocess\n"
        "for i in range(3):\n"
        "    subprocess.run(['sh', '-c', 'head -c 200000 /dev/zero > /dev/null'])\n"
        "    open(root + 'io.bin', 'wb').write(b'x' * 65536)\n"
        "before = len(io)");
    ASSERT_TRUE(pumpUntil("len(io) > before"));
    EXPECT_EQ(evalLong("all(0 <= v < 2**32 for sample in io + mine for v in sample)"), 1) << evalText("io");
    EXPECT_EQ(evalLong("any(m[4] > 0 for m in mine)"), 1) << evalText("mine");
    EXPECT_EQ(evalLong("all(s[4] >= 0 for s in io)"), 1);
}

TEST_F(SysAsyncTest, GpuStatisticsAreNotAvailable)
{
    // The GPU statistics answer their failed start once in a process.
    inFreshProcess([this] {
        {
            EXPECT_EQ(evalLong("sys_.SetGpuInfoCallback(cb, 1)"), -10);
            EXPECT_EQ(evalLong("sys_.SetGpuInfoCallback(cb, 1)"), 0);
            EXPECT_NE(engineLog().find("gpu info init = [-10]"), std::string::npos);
        }
        TearDown();
    });
}

TEST_F(SysAsyncTest, DownloadQueueEndsAsAFailedQueue)
{
    run("fails = []; ends = []\n"
        "sys_.DownLoadByQueue(['http://example.invalid/a.zip', 'http://example.invalid/b.zip'], cb, "
        "lambda: ends.append(1), lambda *a: fails.append(a), None, root, fileNameList=['a.zip'])\n");
    ASSERT_TRUE(pumpUntil("len(ends) == 1"));
    EXPECT_EQ(evalText("repr(fails)"), "[('a.zip', 'downloading is not available', -1)]");
    EXPECT_EQ(evalText("repr(got)"), "[]");
    EXPECT_EQ(errorOf("sys_.DownLoadByQueue(['http://x/a', 3], cb, cb, cb, cb, root)"),
              "TypeError: DownLoadByQueue: element 1 must be str, not int");
}

}  // namespace
}  // namespace engine::testing
