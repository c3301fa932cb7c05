/*
 * Formats messages and sends them to the console, the log file and the scripts' error callback.
 * Plain lines are queued for the console and posted to the log worker, which writes the file;
 * error lines go through Debug::print on the calling thread. Formatting shares one buffer under
 * logFormatMutex(), GL and resource-format reports are counted and capped, and the hooks are
 * copied under their mutex and called without it. Once the thread manager is destroyed, plain
 * lines are dropped, while runOnLogWorker runs its task on the calling thread.
 */
#include "engine/base/Log.h"

#include "engine/base/ConsoleLines.h"
#include "engine/base/Debug.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/LogFile.h"
#include "engine/base/LogFileText.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "platform/CrashInfo.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

constexpr unsigned kGLOutOfMemory = 0x0505;
constexpr unsigned kGLInvalidFramebufferOperation = 0x0506;
constexpr int kGLReportCap = 30;
constexpr int kResFormatReportCap = 40;
constexpr const char* kResFormatMarker = "<key>format_wrong:</key>";

std::atomic<bool> g_debugCheck{false};
std::atomic<bool> g_assertHappened{false};
std::atomic<int> g_glOutOfMemoryReports{0};
std::atomic<int> g_glFramebufferReports{0};
std::atomic<int> g_resFormatReports{0};

struct Hooks {
    std::mutex mutex;
    std::function<void()> memoryWarning;
    std::function<std::string()> scriptStack;
    std::function<std::string()> callingScriptStack;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// Never destroyed: threads may still log while static destructors run.
FormatBuffer& sharedFormatBuffer() {
    static FormatBuffer& buffer = *new FormatBuffer();
    return buffer;
}

// The lock spans formatting and the copy into the returned string, so no other thread can reuse
// the shared buffer in between.
std::string formatLine(const char* format, va_list args) {
    std::lock_guard lock(logFormatMutex());
    return logFormatV(format, args);
}

void errorLineV(const char* format, va_list args) {
    std::string line = formatLine(format, args);
    line += "\n";
    Debug::print(line, true);
}

void raiseMemoryWarning() {
    // The handler is looked up when the posted function runs, so one installed after the report is
    // still called. Calling it outside the lock lets it set a new handler without deadlock.
    getGameScheduler()->performFunctionInGameThread([] {
        std::function<void()> handler;
        {
            std::lock_guard lock(hooks().mutex);
            handler = hooks().memoryWarning;
        }
        if (handler) handler();
    });
}

// A capped report: below the cap the line and then belowCap (if any), at the cap the line
// and then atCap; past the cap only the scripts' error callback sees the line.
void printCapped(const std::string& line, std::atomic<int>& counter, int cap, const char* belowCap,
                 const char* atCap) {
    // The atomic increment gives concurrent reports different numbers, so a single one sees count
    // == cap. With cap 30, reports 1 to 29 close with belowCap, 30 with atCap, and 31 goes to the
    // callback alone.
    const int count = ++counter;
    if (count > cap) {
        Debug::callErrorCallback(line, nullptr);
        return;
    }
    Debug::print(line, true);
    const char* closing = count == cap ? atCap : belowCap;
    if (closing) logError("%s", closing);
}

// Whatever the exit path (a script's exit, the end of main or of a test), the lines posted
// before it are written and the log file is closed on its worker before the process ends.
void closeLogAtExit() {
    runOnLogWorker([] { Common::Detail::CLog::closeIfMade(); });
}

void registerLogExit() {
    // A static's initializer runs once, so several threads may log first and the handler is still
    // registered a single time.
    static const bool registered = std::atexit(closeLogAtExit) == 0;
    static_cast<void>(registered);
}

}  // namespace

std::mutex& logFormatMutex() {
    static std::mutex mutex;
    return mutex;
}

const char* logFormatV(const char* format, va_list args) { return sharedFormatBuffer().formatV(format, args); }

bool postToLogWorker(std::function<void()> task) {
    registerLogExit();
    if (ThreadTaskManager::isDestroyed()) return false;
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLogWorker)->enqueue(std::move(task));
    return true;
}

void runOnLogWorker(const std::function<void()>& task) {
    registerLogExit();
    if (ThreadTaskManager::isDestroyed()) {
        task();
        return;
    }
    auto* manager = ThreadTaskManager::getInstance();
    // On the worker itself the task runs at once: waiting there for its own queue to empty would
    // not end.
    if (manager->isInThread(ThreadTaskManager::kLogWorker)) {
        task();
        return;
    }
    manager->getThreadTasks(ThreadTaskManager::kLogWorker)->enqueue(task);
    // Waits for the whole queue, so lines posted earlier are done too.
    manager->waitForEmpty(ThreadTaskManager::kLogWorker);
}

void waitWithLogWorkerLifted(const std::function<void()>& wait) {
    if (ThreadTaskManager::isDestroyed()) {
        wait();
        return;
    }
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLogWorker)->waitLifted(wait);
}

void postLogLine(std::string line) {
    if (ThreadTaskManager::isDestroyed()) return;
    // The console once: plain lines on stdout, in the queue an error line (Debug::print, on
    // stderr) empties at once.
    queueConsoleLines(STDOUT_FILENO, line);
    postLogFileText(std::move(line));
}

void postLogFileText(std::string text) {
    if (text.empty()) return;
    // The task owns the text, as the caller's string may be gone when the worker runs it.
    postToLogWorker([text = std::move(text)] { writeLogLine(text); });
}

// Runs on the log worker as the task of postLogFileText. The console is drained first, so a queued
// line is shown before its text is written to the file.
void writeLogLine(const std::string& line) {
    drainConsoleLines();
    Common::Detail::CLog::getInstance().write(line);
}

void logLineV(const char* format, va_list args) {
    std::string line = formatLine(format, args);
    line += "\n";
    postLogLine(std::move(line));
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logLineV(format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    // Tested before formatting, so a disabled line costs neither the lock nor the buffer.
    if (!isDebugCheckEnabled()) return;
    va_list args;
    va_start(args, format);
    logLineV(format, args);
    va_end(args);
}

void logToFile(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    line += "\n";
    postLogFileText(std::move(line));
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    errorLineV(format, args);
    va_end(args);
}

void logErrorDebug(const char* format, ...) {
    if (!isDebugCheckEnabled()) return;
    va_list args;
    va_start(args, format);
    errorLineV(format, args);
    va_end(args);
}

// The first argument after the format must be the GL code as an unsigned. It is read through a
// copy of the list, so the format still prints it: ("%x in %s", 0x0502u, "draw") gives code 0x0502
// and the message "502 in draw".
void logGLError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list peek;
    va_copy(peek, args);
    const unsigned code = va_arg(peek, unsigned);
    va_end(peek);
    const std::string message = formatLine(format, args);
    va_end(args);
    logGLErrorMessage(code, message);
}

void logGLErrorMessage(unsigned code, const std::string& message) {
    if (code == kGLOutOfMemory) {
        printCapped("ERROR_GL:0x0505:" + message + "\n", g_glOutOfMemoryReports, kGLReportCap,
                    "ERROR_GL:0x0505:openGL memory not enough, now issue memory warning! \n",
                    "ERROR_GL:0x0505:too much openGL memory not enough, now issue memory warning! ignore next time!!\n");
        // Raised for each such report, past the cap as well; the cap limits the printing.
        raiseMemoryWarning();
    } else if (code == kGLInvalidFramebufferOperation) {
        printCapped("ERROR_GL:0x0506:" + message + "\n", g_glFramebufferReports, kGLReportCap, nullptr,
                    "ERROR_GL:0x0506:too much 0x0506, ignore next time!!\n");
    } else {
        Debug::print("ERROR_GL:" + message + "\n", true);
    }
}

const char* resStageName(int stage) {
    static const char* const names[] = {"Loading", "Parsing", "Creating", "Rendering", "Other"};
    // A stage out of range, such as -1, is named Other.
    return stage >= kResLoading && stage <= kResOther ? names[stage] : names[kResOther];
}

// The tag, resource, sourceFile and function must not be null, since they are joined into a
// std::string.
void logResError(const char* sourceFile, const char* function, const char* tag, const char* resource, int stage,
                 const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatLine(format, args);
    va_end(args);
    Debug::print(std::string(tag) + ": [" + resource + "] [" + resStageName(stage) + "] " + message + " " +
                     sourceFile + " " + function,
                 true);
}

void logResFormatError(const char* resource, int stage, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatLine(format, args);
    va_end(args);
    std::string line = std::string("ERROR_RES: [") + resource + "] [" + resStageName(stage) + "] " + message;
    // Messages without the marker are neither counted nor capped.
    if (message.find(kResFormatMarker) == std::string::npos) {
        Debug::print(line, true);
        return;
    }
    const int count = ++g_resFormatReports;
    if (count > kResFormatReportCap) {
        Debug::callErrorCallback(line, nullptr);
        return;
    }
    // The 40th marked report is the last one printed and says so.
    if (count == kResFormatReportCap) line += "--too much error, ignore next time!!";
    Debug::print(line, true);
}

void logMemoryNotEnough(const char* sourceFile, const char* function, int line) {
    char text[253];
    // snprintf cuts the text at 252 characters, so long paths cannot overrun the array; the
    // newline is added after the cut and is kept.
    std::snprintf(text, sizeof text, "ERROR: memory not enough: %s, %s, %d", sourceFile, function, line);
    Debug::print(std::string(text) + "\n", true);
}

void logAssertStack(bool printStack) {
    if (printStack) {
        logError("Assert stack:\n%s", currentScriptStack().c_str());
        // An empty task run this way waits until what was queued on the log worker before it is
        // done.
        runOnLogWorker([] {});
    }
    g_assertHappened = true;
    // No dump file is written for a fault raised while an assertion is being reported.
    platform::setCrashDumpFileSuppressed(true);
}

// Undoes both effects of logAssertStack: the flag and the suppressed dump file.
void clearAssertFlag() {
    g_assertHappened = false;
    platform::setCrashDumpFileSuppressed(false);
}
bool isAssertHappened() { return g_assertHappened; }

void setDebugCheckEnabled(bool enabled) { g_debugCheck = enabled; }
bool isDebugCheckEnabled() { return g_debugCheck; }

void setMemoryWarningHandler(std::function<void()> handler) {
    std::lock_guard lock(hooks().mutex);
    hooks().memoryWarning = std::move(handler);
}

namespace {

// The member pointer picks which hook to ask. The copy is called after the lock is released, so a
// provider may itself replace a hook; without a provider the stack is empty text.
std::string stackOf(std::function<std::string()> Hooks::*provider) {
    std::function<std::string()> copy;
    {
        std::lock_guard lock(hooks().mutex);
        copy = hooks().*provider;
    }
    return copy ? copy() : std::string();
}

void setProvider(std::function<std::string()> Hooks::*slot, std::function<std::string()> provider) {
    std::lock_guard lock(hooks().mutex);
    hooks().*slot = std::move(provider);
}

}  // namespace

std::string currentScriptStack() { return stackOf(&Hooks::scriptStack); }
void setScriptStackProvider(std::function<std::string()> provider) { setProvider(&Hooks::scriptStack, std::move(provider)); }

std::string callingScriptStack() { return stackOf(&Hooks::callingScriptStack); }
void setCallingScriptStackProvider(std::function<std::string()> provider) {
    setProvider(&Hooks::callingScriptStack, std::move(provider));
}

}  // namespace engine
