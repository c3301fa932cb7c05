/*
 * Crashes forked children on purpose, then checks the signal that ended them and the text of the
 * dump they left. Each crash test hands runCrashingChild a fresh folder and a body; the body runs
 * in the child after the handler is installed, registers its texts and writers and then faults,
 * and the parent reads the result from disk. Registrations live in the child's memory only, so
 * they cannot leak into the next test. The last test needs no child, as it checks only how the
 * file name is built.
 */
#include "platform/CrashHandler.h"
#include "tests/platform/SkipUnderSanitizer.h"
#include "platform/CrashInfo.h"
#include "platform/EngineVersion.h"
#include "platform/SignalSafeWriter.h"
#include "CrashingChild.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include "tests/support/Regex.h"
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine::platform {
namespace {

using test::ChildResult;
using test::runCrashingChild;
using test::TempFolder;

void writeFakePythonStack(int fd, void*)
{
    // 33 is the length of the text with its newline but without the terminating zero, so it has to
    // change together with the text.
    writeAll(fd, "  File \"main.py\", line 7 in Loop\n", 33);
}

// A section writer that faults itself, to bring about a second fault while the report is being
// written.
void faultingWriter(int, void*)
{
    crashForTest();
}

TEST(CrashHandler, FaultOnTheGameThreadLeavesTheCrashInfoBlock)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    ChildResult result = runCrashingChild(folder.path(), [] {
        setCrashGameThread();
        setCrashText(CrashSlot::Renderer, "llvmpipe");
        setCrashText(CrashSlot::BuriedInfo, "scene:login,\n");
        setCrashWriter(CrashSlot::PythonStack, writeFakePythonStack, nullptr);
        crashForTest();
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    // The year must have four digits; the five fields after it may come with or without a leading
    // zero.
    EXPECT_TRUE(std::regex_match(result.dumpName, std::regex(R"(win-3\.10\.276-\d{4}-\d{1,2}-\d{1,2}-\d{1,2}-\d{1,2}-\d{1,2}\.dmp)")))
        << result.dumpName;
    const std::string& dump = result.dump;
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // check.
    EXPECT_EQ(dump.rfind("<crashinfo>\nEngine Ver:3.10.276\nVavivOzizov OS: ", 0), 0u) << dump;
    EXPECT_NE(dump.find("Renderer: llvmpipe\nTimeElapsed: "), std::string::npos);
    // The memory in use may not start with a zero digit, so a failed reading of 0KB fails here,
    // while the remaining memory may be 0.
    EXPECT_TRUE(std::regex_search(dump, std::regex("MemoryInfo:\nApp Memory used: [1-9][0-9]*KB\nRemain Memory:[0-9]+KB\n")));
    EXPECT_NE(dump.find("NetClientData:\nNothing\nBuriedInfo:\nscene:login,\nBuriedInfoThreadSafe:\n"), std::string::npos);
    EXPECT_NE(dump.find("Exception Code: Error: EXCEPTION_ACCESS_VIOLATION:\n"), std::string::npos);
    // The writer's output must stand directly between its heading and the closing tag, which makes
    // it the last section of the report.
    EXPECT_NE(dump.find("Python crash stack:\n  File \"main.py\", line 7 in Loop\n</crashinfo>\n"), std::string::npos);
    // The crash is on the game thread and no RenderThread text was set, so the render trace must
    // be left out altogether.
    EXPECT_EQ(dump.find("isExecutingCmdBuffer"), std::string::npos);
    EXPECT_NE(dump.find("Engine Crash Traceback: \n"), std::string::npos);
}

TEST(CrashHandler, FaultOnTheRenderThreadAddsTheExecutionTrace)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    ChildResult result = runCrashingChild(folder.path(), [] {
        setCrashGameThread();
        setCrashWriter(CrashSlot::PythonStack, writeFakePythonStack, nullptr);
        // The thread prepares itself for crash reports before it faults; the main thread's setup
        // is not relied on for it.
        std::thread render([] {
            prepareThreadForCrashReports();
            setCrashText(CrashSlot::RenderThread, "ExecCB: record 12 id 35 at offset 4096");
            crashForTest();
        });
        // The fault ends the whole process, so join never returns. Without it the destructor of
        // the still joinable thread would call std::terminate, and the child could die of SIGABRT
        // instead.
        render.join();
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_NE(result.dump.find("Engine Crash-->isExecutingCmdBuffer!\nExecCB: record 12 id 35 at offset 4096\n"),
              std::string::npos) << result.dump;
    // The game thread's Python stack is reported whichever thread crashed.
    EXPECT_NE(result.dump.find("line 7 in Loop"), std::string::npos);
    EXPECT_NE(result.dump.find("</crashinfo>"), std::string::npos);
}

TEST(CrashHandler, FaultInsideTheLogLockStillFinishesAndEchoesTheReport)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    std::string logPath = folder.path() + "/EngineLog.txt";
    // Capturing logPath by reference works across the fork, because the child has its own copy of
    // the parent's stack.
    ChildResult result = runCrashingChild(folder.path(), [&] {
        // Being static, the mutex can be used by the worker's lambda, which captures nothing.
        static std::mutex logLock;  // stands for the log worker's lock, held at the crash
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        addCrashEchoFd(log);
        std::thread worker([] {
            std::lock_guard lock(logLock);
            crashForTest();
        });
        worker.join();
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    std::ifstream in(logPath);
    std::stringstream log;
    log << in.rdbuf();
    // The echo must match the dump byte for byte, not just hold the same sections.
    EXPECT_EQ(log.str(), result.dump);
    // No PythonStack writer was set in this child, so the section holds the fallback line.
    EXPECT_NE(result.dump.find("Python not init yet, can not print py stack:\n"), std::string::npos);
}

TEST(CrashHandler, SuppressedDumpFileStillReachesTheLog)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    std::string logPath = folder.path() + "/EngineLog.txt";
    ChildResult result = runCrashingChild(folder.path(), [&] {
        addCrashEchoFd(open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600));
        setCrashDumpFileSuppressed(true);  // a crash inside a drive query
        crashForTest();
    });
    EXPECT_EQ(result.signal, SIGSEGV);
    // The name stays empty when the folder holds no .dmp file, so the log is the only place left
    // for the report.
    EXPECT_TRUE(result.dumpName.empty());
    std::ifstream in(logPath);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str().rfind("<crashinfo>\nEngine Ver:3.10.276\n", 0), 0u) << log.str();
}

TEST(CrashHandler, SecondFaultInsideTheHandlerDoesNotHang)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    ChildResult result = runCrashingChild(folder.path(), [] {
        setCrashWriter(CrashSlot::PythonStack, faultingWriter, nullptr);
        crashForTest();
    });
    EXPECT_EQ(result.signal, SIGSEGV);  // not SIGALRM: the handler finished
    // The faulting section keeps its heading and gets a notice in place of its text, and the
    // closing tag still follows.
    EXPECT_NE(result.dump.find("Python crash stack:\n\n(this part of the report faulted and was skipped)\n</crashinfo>"),
              std::string::npos) << result.dump;
    EXPECT_NE(result.dump.find("Engine Crash Traceback"), std::string::npos);
}

TEST(CrashHandler, DescribesEachFatalSignal)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    // SIGFPE appears twice: when raised by hand it expects the general text, and only a real
    // division expects the divide-by-zero text. The signal number alone therefore cannot choose
    // the description.
    struct Case {
        void (*provoke)();
        int signal;
        const char* description;
    };
    const Case cases[] = {
        {[] { abort(); }, SIGABRT, "Error: Unrecognized Exception\n"},
        {[] { raise(SIGFPE); }, SIGFPE, "Error: Unrecognized Exception\n"},
        {[] {
             // volatile keeps the compiler from working out the division beforehand or dropping
             // it, so the processor really faults.
             volatile int zero = 0, seven = 7;
             volatile int value = seven / zero;
             (void)value;
         },
         SIGFPE, "Error: EXCEPTION_INT_DIVIDE_BY_ZERO\n"},
        {[] { __builtin_trap(); }, SIGILL, "Error: EXCEPTION_ILLEGAL_INSTRUCTION\n"},
        {[] { raise(SIGBUS); }, SIGBUS, "Error: EXCEPTION_IN_PAGE_ERROR\n"},
    };
    for (const Case& c : cases) {
        // Each case needs its own folder, since runCrashingChild reports whatever dump it finds
        // there and an earlier one could be taken for this one.
        TempFolder folder;
        ChildResult result = runCrashingChild(folder.path(), c.provoke);
        EXPECT_EQ(result.signal, c.signal);
        EXPECT_NE(result.dump.find(std::string("Exception Code: ") + c.description), std::string::npos)
            << c.signal << "\n" << result.dump;
    }
}

TEST(CrashHandler, ServerCommandTextIsCapped)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    ChildResult result = runCrashingChild(folder.path(), [] {
        // The body is three times the cap, and END comes after all of it, so END can show up in
        // the dump only if the text was not cut.
        setCrashServerCommand(1207, std::string(3 * kCrashNetBodyCap, 'x') + "END");
        crashForTest();
    });
    std::string head = "NetClientData:\nApp Crashed in Server Cmd:1207 body:\n";
    size_t at = result.dump.find(head);
    ASSERT_NE(at, std::string::npos) << result.dump;
    size_t bodyStart = at + head.size();
    // The distance from the body's start to the first character other than x is the number of x's
    // kept, which must be exactly the cap.
    EXPECT_EQ(result.dump.find_first_not_of('x', bodyStart) - bodyStart, kCrashNetBodyCap);
    EXPECT_EQ(result.dump.find("END"), std::string::npos);
}

TEST(CrashHandler, UninstallRestoresTheDefaultAction)
{
    SKIP_DELIBERATE_CRASH_UNDER_SANITIZER();
    TempFolder folder;
    ChildResult result = runCrashingChild(folder.path(), [] {
        uninstallCrashHandler();
        crashForTest();
    });
    // The default action ends the child with SIGSEGV too, so the signal alone proves little; the
    // empty dump name shows that the handler did not run.
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_TRUE(result.dumpName.empty());
}

TEST(CrashHandler, DumpFileNameFollowsThePattern)
{
    std::string name = makeDumpFileName("win", kEngineVersion);
    // The version is followed by exactly six numeric fields, each introduced by a hyphen.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(win-3\.10\.276(-\d+){6}\.dmp)"))) << name;
}

}  // namespace
}  // namespace engine::platform
