/*
 * Follows error lines from Debug::print and logError to the log files and to the error callback.
 * The callback gets a line at once on the calling thread, while the files have to be drained
 * before they are read. An error log adds a date line in front of each entry and a prefix to the
 * engine's own errors, and an encoder can turn the text written to it into another form. Lines
 * from other threads wait for the game scheduler's next update before they reach the callback.
 */
#include "engine/base/Debug.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include "LogTestFolder.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

namespace engine {
namespace {

using testing::inFreshProcess;

using DebugTest = testing::LogTestFolder;

// "[yyyy-mm-dd hh:mm:ss]\n" is 22 characters.
constexpr size_t kDateLine = 22;

TEST_F(DebugTest, WithoutAnErrorLogTheCallbackGetsTheBareLine) {
    inFreshProcess([&] {
        collectErrors();
        // An empty line is dropped before it reaches the callback or the file.
        Debug::print("", false);
        EXPECT_TRUE(errors_.empty());
        Debug::print("script said", false);
        logError("engine said %d", 2);
        // The callback gets print's text as it was passed and logError's with a line end; in the
        // file both lines end with one.
        EXPECT_EQ(errors_, (std::vector<std::string>{"script said", "engine said 2\n"}));
        drainLog();
        EXPECT_EQ(readFile("EngineLog.txt"), "script said\nengine said 2\n");
    });
}

TEST_F(DebugTest, TheErrorLogGetsADateLineAndTheEnginePrefix) {
    inFreshProcess([&] {
        collectErrors();
        Debug::setErrorLog("err.txt", nullptr);
        Debug::print("script said", false);
        logError("engine said");
        drainLog();
        const std::string text = readFile("err.txt");
        // Two date lines, then 12 characters for the script's line with its line end and 21 for
        // the engine's: 8 of prefix, 11 of text and 2 line ends.
        ASSERT_EQ(text.size(), 2 * kDateLine + 12 + 21) << text;
        EXPECT_EQ(text.substr(kDateLine, 12), "script said\n");
        EXPECT_EQ(text.substr(2 * kDateLine + 12), "Engine: engine said\n\n");
        ASSERT_EQ(errors_.size(), 2u);
        // The callback gets the same text as the file, date line included, one entry a call.
        EXPECT_EQ(errors_[0], text.substr(0, kDateLine + 12));
        EXPECT_EQ(errors_[1], text.substr(kDateLine + 12));

        Debug::setErrorLog("", nullptr);  // no file any more, and no stamps
        logError("late");
        drainLog();
        EXPECT_EQ(readFile("err.txt"), text);
        EXPECT_EQ(errors_.back(), "late\n");
    });
}

TEST_F(DebugTest, TheEncoderTurnsEachEntryIntoTheFileText) {
    inFreshProcess([&] {
        // A path of 300 characters is cut to the longest one allowed.
        Debug::setErrorLog(std::string(300, 'p'), nullptr);
        EXPECT_EQ(Debug::errorLogPath().size(), Debug::kMaxErrorLogPath);

        Debug::setErrorLog("err.txt", [](const std::string& line) {
            std::string hex;
            for (unsigned char c : line) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
            return hex;
        });
        logError("one");
        Debug::print("two", false);
        drainLog();
        const std::string text = readFile("err.txt");
        // The encoder makes two characters of each byte, date lines and line ends included. The
        // two date lines give 88, \"Engine: one\" with its two line ends 26 and \"two\" with its
        // one 8, together 122.
        ASSERT_EQ(text.size(), 2 * (2 * kDateLine) + 2 * 13 + 2 * 4);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(c) && !std::islower(c); }));
    });
}

TEST_F(DebugTest, LinesFromOtherThreadsReachTheCallbackAtTheNextSchedulerUpdate) {
    inFreshProcess([&] {
        struct Call {
            std::string text;
            int fromOtherThread;
            void* object;
        };
        std::vector<Call> calls;
        Debug::setErrorCallback([&](const std::string& text, int flag, void* object) {
            calls.push_back({text, flag, object});
        });
        // The join makes sure the line has been logged, so the empty list after it shows that the
        // callback is waiting and not the thread.
        std::thread([] { logError("from a worker"); }).join();
        EXPECT_TRUE(calls.empty());
        getGameScheduler()->update(0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "from a worker\n");
        EXPECT_EQ(calls[0].fromOtherThread, 1);
        EXPECT_EQ(calls[0].object, nullptr);

        int traceback = 0;
        // Called from the test's own thread, it reaches the callback without an update, with flag
        // 0; the object pointer is passed through unchanged.
        Debug::writeErrorLog("with object", &traceback);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].fromOtherThread, 0);
        EXPECT_EQ(calls[1].object, &traceback);
    });
}

TEST_F(DebugTest, ErrorsInsideTheCallbackDoNotReachItAgain) {
    inFreshProcess([&] {
        int calls = 0;
        Debug::setErrorCallback([&](const std::string&, int, void*) {
            ++calls;
            // Without a guard this line would call the callback again without end. It is kept from
            // the callback but still goes to the log file, and the guard is lifted afterwards:
            // \"second\" arrives.
            logError("raised inside the callback");
        });
        logError("first");
        EXPECT_EQ(calls, 1);
        logError("second");
        EXPECT_EQ(calls, 2);
        drainLog();
        EXPECT_NE(readFile("EngineLog.txt").find("raised inside the callback"), std::string::npos);

        Debug::clearErrorCallback();
        EXPECT_FALSE(Debug::hasErrorCallback());
        logError("third");
        EXPECT_EQ(calls, 2);
    });
}

}  // namespace
}  // namespace engine
