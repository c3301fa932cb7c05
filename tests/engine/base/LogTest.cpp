/*
 * Checks the engine log from both ends: what a call puts on the console or hands to the scripts'
 * error callback, and what the log worker later writes to the file. The checks run in a fresh
 * process, because the log is one instance for the whole process and its path, time stamps and
 * repeat counts would carry over from case to case. The usual path is some log calls, a drain of
 * the worker, then a comparison of the file's text or of counted pieces of it. Two cases block the
 * worker on a future, to see what a call does before the worker gets to it.
 */
#include "engine/base/Log.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/LogFile.h"
#include "engine/base/LogFileText.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"

#include "LogTestFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

namespace engine {
namespace {

using testing::inFreshProcess;

using Common::Detail::CLog;

// Counts matches that do not overlap: the search goes on after the end of each match, so "aa" is
// found once in "aaa". The piece must not be empty, since the search moves forward by its length.
size_t countOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

class LogTest : public testing::LogTestFolder {
protected:
    // Drains before reading, so the text holds the lines posted so far. A test that holds up the
    // worker must release it first, or the drain would wait for a task that cannot end.
    std::string engineLog() {
        drainLog();
        return readFile("EngineLog.txt");
    }
};

TEST_F(LogTest, LinesReachTheConsoleOnceErrorsOnStderrAndTheEngineLogOneLineALine) {
    inFreshProcess([&] {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        log("a");
        logError("e%d", 1);
        // The worker writes ordinary lines to the console too, so the capture may end only after
        // the drain; otherwise "a" could be missing from it.
        drainLog();
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "a\n");
        EXPECT_EQ(err, "e1\n");
        EXPECT_EQ(engineLog(), "a\ne1\n");
    });
}

// The worker is held up: an ordinary line waits in the console queue, an error line writes it
// and itself before logError returns; the file gets both once the worker goes on.
TEST_F(LogTest, AnErrorLineAndTheLinesBeforeItAreOnTheConsoleWhenTheCallReturns) {
    inFreshProcess([&] {
        const std::string console = (folder_ / "console.txt").string();
        const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);
        // Text still buffered for the old stdout has to leave before the descriptor is replaced,
        // or it would turn up in console.txt.
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // From here on the worker is stuck in this task, and lines posted later stay queued behind
        // it. The shared future can be copied into the lambda, which keeps the lambda itself
        // copyable.
        postToLogWorker([released] { released.wait(); });
        std::vector<std::string> seen;  // the console after each step
        log("plain 1");
        seen.push_back(readFile(console));
        logError("error %d", 1);
        seen.push_back(readFile(console));
        log("plain 2");
        logResError("tex.cpp", "load", "ERROR_RES", "a.png", kResLoading, "missing");
        seen.push_back(readFile(console));
        // Still empty at this point: even error lines reach the file only through the worker,
        // which is held.
        seen.push_back(readFile("EngineLog.txt"));
        // Must come before engineLog(), whose drain waits for the held worker.
        release.set_value();
        seen.push_back(engineLog());
        seen.push_back(readFile(console));
        // Flushed while stdout still points to console.txt, so that nothing buffered here spills
        // into the test output after the descriptor is restored.
        std::fflush(stdout);
        ::dup2(savedOut, STDOUT_FILENO);
        ::dup2(savedErr, STDERR_FILENO);
        // The last two snapshots must equal this text exactly, which also shows that the worker
        // does not print again the lines an error call has already written to the console.
        const std::string all = "plain 1\nerror 1\nplain 2\nERROR_RES: [a.png] [Loading] missing tex.cpp load\n";
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "", "plain 1\nerror 1\n", all, "",
                            all,
                            all}));
    });
}

// Lines for the file alone (a formatted progress line, a finished text) wait in the worker's
// queue with the others: the file keeps the order of the calls, the console never shows them.
TEST_F(LogTest, FileOnlyLinesKeepTheirPlaceInTheFileAndStayOffTheConsole) {
    inFreshProcess([&] {
        const std::string console = (folder_ / "console.txt").string();
        const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        postToLogWorker([released] { released.wait(); });
        log("plain 1");
        logToFile("progress %d", 1);
        logError("error 1");
        postLogFileText("finished text");
        // An empty text leaves no trace: the expected file has no blank line between "finished
        // text" and "progress 2".
        postLogFileText("");
        logToFile("progress %d", 2);
        log("plain 2");
        const std::string consoleHeld = readFile(console);
        const std::string fileHeld = readFile("EngineLog.txt");
        release.set_value();
        const std::string file = engineLog();
        const std::string consoleAfter = readFile(console);
        std::fflush(stdout);
        ::dup2(savedOut, STDOUT_FILENO);
        ::dup2(savedErr, STDERR_FILENO);
        // "plain 2" is missing because no error line came after it to push it out; it shows up in
        // consoleAfter, once the worker has run.
        EXPECT_EQ(consoleHeld, "plain 1\nerror 1\n");
        EXPECT_EQ(fileHeld, "");
        EXPECT_EQ(file, "plain 1\nprogress 1\nerror 1\nfinished text\nprogress 2\nplain 2\n");
        EXPECT_EQ(consoleAfter, "plain 1\nerror 1\nplain 2\n");
    });
}

TEST_F(LogTest, LinesFromManyThreadsStayWholeAndInTheirThreadsOrder) {
    inFreshProcess([&] {
        constexpr int kThreads = 4, kLines = 200;
        ::testing::internal::CaptureStdout();  // keeps the echo of the lines out of the test output
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                // The line ends in 64 copies of the thread's own letter, 'a' for thread 0 and 'd'
                // for thread 3, so a line mixed with another thread's text is caught by its tail.
                for (int i = 0; i < kLines; ++i) log("thread %d line %03d %s", t, i, std::string(64, char('a' + t)).c_str());
            });
        for (auto& thread : threads) thread.join();
        const std::string text = engineLog();
        ::testing::internal::GetCapturedStdout();

        std::istringstream lines(text);
        // Holds for each thread the line number expected next. Lines of different threads may
        // interleave freely, but within one thread the numbers must run 0, 1, 2 and so on without
        // a gap.
        std::vector<int> next(kThreads, 0);
        int records = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            int t = -1, i = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
            ASSERT_TRUE(t >= 0 && t < kThreads) << line;
            EXPECT_EQ(line.substr(line.size() - 64), std::string(64, char('a' + t)));
            EXPECT_EQ(i, next[size_t(t)]++);
            ++records;
        }
        // 4 threads with 200 lines make 800 records; this catches lines lost at the end of a
        // thread's run, which the running numbers alone would not show.
        EXPECT_EQ(records, kThreads * kLines);
    });
}

TEST_F(LogTest, DebugLinesNeedTheDebugCheck) {
    inFreshProcess([&] {
        logDebug("hidden");
        logErrorDebug("hidden too");
        // The check is off in a new process, so the two lines above are dropped when they are
        // logged; switching it on does not bring them back.
        setDebugCheckEnabled(true);
        logDebug("shown");
        logErrorDebug("shown too");
        setDebugCheckEnabled(false);
        EXPECT_EQ(engineLog(), "shown\nshown too\n");
    });
}

TEST_F(LogTest, ConfigureWithTheSamePathChangesNothing) {
    inFreshProcess([&] {
        log("first");
        drainLog();
        // The path is the one already in use, so the other arguments, which ask for a mapped file
        // of 4096 bytes, are ignored as well. Time stamps stay off, and "second" follows "first"
        // in the same plain file.
        CLog::getInstance().configure("EngineLog.txt", true, true, 4096, true);
        EXPECT_FALSE(CLog::getInstance().usesMappedFile());
        EXPECT_FALSE(logTimeStampsEnabled());
        log("second");
        EXPECT_EQ(engineLog(), "first\nsecond\n");
    });
}

TEST_F(LogTest, AnotherPathSwitchesTimeStampsOnAndMayAppend) {
    inFreshProcess([&] {
        { std::ofstream("Kept.txt") << "old\n"; }
        CLog::getInstance().configure("Kept.txt", true, false, 0, true);
        EXPECT_TRUE(logTimeStampsEnabled());
        log("b");
        drainLog();
        const std::string kept = readFile("Kept.txt");
        // 4 bytes of "old\n", 11 of the stamp "[hh:mm:ss] " and 2 of "b\n" make 17. The clock
        // digits vary, so only the text around them is compared: the stamp opens at offset 4 and
        // its closing bracket is at 13.
        ASSERT_EQ(kept.size(), 4u + 11u + 2u) << kept;
        EXPECT_EQ(kept.substr(0, 5), "old\n[");
        EXPECT_EQ(kept.substr(13), "] b\n");

        { std::ofstream("Fresh.txt") << "old\n"; }
        // With false as the second argument the old content is discarded. The check below relies
        // on that: the stamp takes the first 11 bytes and "c\n" is all that is left.
        CLog::getInstance().configure("Fresh.txt", false, false, 0, true);
        log("c");
        drainLog();
        EXPECT_EQ(readFile("Fresh.txt").substr(11), "c\n");
    });
}

TEST_F(LogTest, TheMappedLogRotatesOnTheLineAfterItFilledUp) {
    inFreshProcess([&] {
        ::testing::internal::CaptureStdout();
        CLog::getInstance().configure("Mapped.txt", false, true, 2000, true);
        // Each record is "[hh:mm:ss] " + 88 characters + CR LF: 101 bytes, so the 18th ends past
        // 1800 (nine tenths of 2000) and the 19th opens the next file.
        for (int i = 1; i <= 20; ++i) log("%-88.2d", i);
        drainLog();
        EXPECT_EQ(::testing::internal::GetCapturedStdout().find("ready for mapfile"), 0u);

        const std::string first = readFile("Mapped.txt");
        // The file has its full size from the start, however little is written to it, so sizes say
        // nothing about the amount of text; the records are found by their offsets instead.
        EXPECT_EQ(first.size(), 2000u);
        // Offset 11 skips the time stamp. The format "%-88.2d" prints at least two digits and pads
        // on the right to 88 characters, hence "01" followed by a space.
        EXPECT_EQ(first.substr(11, 3), "01 ");
        // Record 18 starts at 17 * 101 = 1717, which is not past 1800, so it still goes into this
        // file; it ends at 1818, which is past the mark.
        EXPECT_EQ(first.substr(17 * 101 + 11, 3), "18 ");
        EXPECT_EQ(first.substr(17 * 101 + 11 + 88, 2), "\r\n");
        // Offset 1818 is the first byte after record 18. It is still zero, so record 19 was not
        // started here and then moved.
        EXPECT_EQ(first[18 * 101], '\0');
        const std::string second = readFile("Mapped__temp0.txt");
        EXPECT_EQ(second.size(), 2000u);
        EXPECT_EQ(second.substr(11, 3), "19 ");
        EXPECT_EQ(second.substr(101 + 11, 3), "20 ");
    });
}

TEST_F(LogTest, TheMappedLogDefaultsTo700KiB) {
    inFreshProcess([&] {
        ::testing::internal::CaptureStdout();
        // Size 0 selects the default capacity, 700 * 1024 = 716800 bytes.
        CLog::getInstance().configure("Default.txt", false, true, 0, true);
        log("x");
        drainLog();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::filesystem::file_size("Default.txt"), 716800u);
    });
}

TEST_F(LogTest, GLOutOfMemoryIsCappedAtThirtyButAlwaysWarns) {
    inFreshProcess([&] {
        collectErrors();
        int warnings = 0;
        // The handler holds a reference to the local counter, so it is taken out again below
        // before the counter goes out of scope.
        setMemoryWarningHandler([&] { ++warnings; });
        for (int i = 0; i < 31; ++i) logGLError("OpenGL error 0x%04X in %s %s %d\n", 0x0505u, "file.cpp", "draw", 7);
        // One scheduler update comes before the count is read, so that warnings waiting there for
        // the game thread are included.
        getGameScheduler()->update(0);
        setMemoryWarningHandler(nullptr);

        // This is the callback's text, with the message's own line break and one more after it. In
        // the file the report ends in a single break, as the check for "\n\n" shows.
        const std::string report = "ERROR_GL:0x0505:OpenGL error 0x0505 in file.cpp draw 7\n\n";
        const std::string text = engineLog();
        EXPECT_EQ(countOf(text, "draw 7\n"), 30u);
        EXPECT_EQ(countOf(text, "\n\n"), 0u);
        // The 30 logged reports come with 29 plain notes and one that announces the silence. The
        // plain search text ends right after "warning! ", so it does not match that last note. The
        // 31st call adds nothing to the file, yet it still reaches the callback and the warning
        // handler.
        EXPECT_EQ(countOf(text, "openGL memory not enough, now issue memory warning! \n"), 29u);
        EXPECT_EQ(countOf(text, "ERROR_GL:0x0505:too much openGL memory not enough, now issue memory warning! "
                                "ignore next time!!\n"),
                  1u);
        EXPECT_EQ(std::count(errors_.begin(), errors_.end(), report), 31);
        EXPECT_EQ(warnings, 31);
    });
}

TEST_F(LogTest, GLFramebufferErrorsAreCappedOtherCodesAreNot) {
    inFreshProcess([&] {
        collectErrors();
        // One call more than the cap: the file gets 30 reports and a single closing notice, while
        // the callback gets 31.
        for (int i = 0; i < 31; ++i) logGLError("e 0x%04X\n", 0x0506u);
        for (int i = 0; i < 35; ++i) logGLError("e 0x%04X\n", 0x0500u);
        const std::string text = engineLog();
        EXPECT_EQ(countOf(text, "ERROR_GL:0x0506:e 0x0506\n"), 30u);
        EXPECT_EQ(countOf(text, "ERROR_GL:0x0506:too much 0x0506, ignore next time!!\n"), 1u);
        // This code has no cap, so all 35 calls are in the file, and its prefix carries no code.
        EXPECT_EQ(countOf(text, "ERROR_GL:e 0x0500\n"), 35u);
        EXPECT_EQ(std::count(errors_.begin(), errors_.end(), "ERROR_GL:0x0506:e 0x0506\n\n"), 31);
    });
}

TEST_F(LogTest, ResourceFormatErrorsAreCappedAtFortyOnlyWithTheirKey) {
    inFreshProcess([&] {
        collectErrors();
        // Of the 41 calls, 39 are logged as they are, the 40th gets the closing note on the same
        // line and the 41st is dropped. The callback sees the plain text 40 times, so here the cap
        // holds for it too, unlike for the GL errors.
        for (int i = 0; i < 41; ++i) logResFormatError("map.gfx", kResParsing, "<key>format_wrong:</key>%d", 5);
        // Without the key in the text the cap does not apply: 45 calls give 45 lines, although the
        // resource is the same.
        for (int i = 0; i < 45; ++i) logResFormatError("map.gfx", kResLoading, "missing");
        const std::string text = engineLog();
        const std::string capped = "ERROR_RES: [map.gfx] [Parsing] <key>format_wrong:</key>5";
        EXPECT_EQ(countOf(text, capped + "\n"), 39u);
        EXPECT_EQ(countOf(text, capped + "--too much error, ignore next time!!\n"), 1u);
        EXPECT_EQ(countOf(text, "ERROR_RES: [map.gfx] [Loading] missing\n"), 45u);
        EXPECT_EQ(std::count(errors_.begin(), errors_.end(), capped), 40);
    });
}

TEST_F(LogTest, ResourceMemoryAndAssertReports) {
    inFreshProcess([&] {
        logResError("tex.cpp", "load", "ERROR_RES", "a.png", kResParsing, "bad %s", "header");
        // A stage without a name of its own is printed as "Other".
        logResError("tex.cpp", "load", "ERROR_RES", "a.png", 99, "odd stage");
        const std::string longName(300, 'f');
        logMemoryNotEnough("alloc.cpp", longName.c_str(), 12);
        setScriptStackProvider([] { return std::string("  File 'main.py', line 3"); });
        logAssertStack(true);  // waits until its line is written
        setScriptStackProvider(nullptr);
        EXPECT_TRUE(isAssertHappened());
        clearAssertFlag();
        EXPECT_FALSE(isAssertHappened());
        logAssertStack(false);
        EXPECT_TRUE(isAssertHappened());

        // The line is cut at 252 characters. "ERROR: memory not enough: alloc.cpp, " takes 37 of
        // them, so 215 of the 300 letters remain and the line number 12 is cut off with the rest.
        const std::string memoryLine = ("ERROR: memory not enough: alloc.cpp, " + longName).substr(0, 252);
        EXPECT_EQ(readFile("EngineLog.txt"),
                  "ERROR_RES: [a.png] [Parsing] bad header tex.cpp load\n"
                  "ERROR_RES: [a.png] [Other] odd stage tex.cpp load\n" +
                      memoryLine + "\nAssert stack:\n  File 'main.py', line 3\n");
    });
}

TEST_F(LogTest, LinesAfterShutdownAreDropped) {
    log("before");
    // Makes sure that "before" is in the file, so that the comparison at the end tests only the
    // later lines.
    drainLog();
    // In a new run: the task manager cannot come back once destroyed.
    inFreshProcess([&] {
        ThreadTaskManager::destroyInstance();
        log("after");
        logError("after too");
        // Read directly, without posting a drain to the worker that has just been shut down. The
        // exact match shows that the error line was dropped from the file too, and not only the
        // ordinary one.
        EXPECT_EQ(readFile("EngineLog.txt"), "before\n");
    });
}

}  // namespace
}  // namespace engine
