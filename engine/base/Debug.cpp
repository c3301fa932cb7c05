/*
 * Sends error text to stderr, the engine log, the error-log file and the error callback. A printed
 * line goes to the console first, then to the log worker for the files, and last to the callback,
 * which runs directly on the game thread or is passed to it through the scheduler. The error log's
 * target and the callback share one mutex. Both are copied out under it, so neither file writing
 * nor the callback runs with the mutex held.
 */
#include "engine/base/Debug.h"

#include "engine/base/ConsoleLines.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/LogFileText.h"
#include "engine/base/Scheduler.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine::Debug {
namespace {

// Path and encoder travel together: a posted line keeps both as they were.
struct ErrorLogTarget {
    std::string path;
    std::shared_ptr<const LineEncoder> encoder;
};

struct DebugState {
    std::mutex mutex;
    ErrorLogTarget errorLog;
    std::shared_ptr<const ErrorCallback> callback;
};

DebugState& state() {
    static DebugState s;
    return s;
}

ErrorLogTarget currentErrorLog() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.errorLog;
}

std::atomic<bool> g_inCallback{false};

}  // namespace

// On Linux the main thread's id equals the process id, so this works without recording a thread
// first.
bool isGameThread() { return ::syscall(SYS_gettid) == ::getpid(); }

void printErrorText(const std::string& text) {
    if (text.empty()) return;
    queueConsoleLines(STDERR_FILENO, text);
    // The log worker may be writing the lines before this one: at idle priority it could keep
    // the lock for as long as the machine is busy.
    if (!tryDrainConsoleLines()) waitWithLogWorkerLifted(drainConsoleLines);
    postLogFileText(text);
}

int printToErrorLog(const std::string& text, bool enginePrefix, bool stamp) {
    if (text.empty()) return 0;
    std::string line;
    // With a path set, "abc" with both flags on becomes the stamp followed by "Engine: abc" and a
    // line end. Without one the text stays bare, since only the callback will receive it.
    if (hasErrorLogPath()) {
        if (stamp) line = dateTimeStampLine();
        if (enginePrefix) line += "Engine: ";
        line += text;
        line += "\n";
    } else {
        line = text;
    }
    writeErrorLog(line, nullptr);
    return 0;
}

void print(const std::string& text, bool enginePrefix) {
    if (text.empty()) return;
    printErrorText(text);
    printToErrorLog(text, enginePrefix, true);
}

void writeErrorLog(const std::string& line, void* object) {
    ErrorLogTarget target = currentErrorLog();
    if (!target.path.empty()) {
        postToLogWorker([line, target = std::move(target)] {
            appendErrorLogLine(line, target.path, target.encoder.get());
        });
    }
    callErrorCallback(line, object);
}

void appendErrorLogLine(const std::string& line, const std::string& path, const LineEncoder* encoder) {
    // Append mode creates the file when it does not exist. If it cannot be opened, the entry is
    // dropped without a report.
    std::FILE* file = std::fopen(path.c_str(), "a+");
    if (!file) return;
    writeLogText(file, encoder && *encoder ? (*encoder)(line) : line);
    std::fclose(file);
}

void callErrorCallback(const std::string& text, void* object) {
    if (isGameThread()) {
        invokeErrorCallback(text, 0, object);
        return;
    }
    // Only a copy of the text crosses threads. The object is replaced by null, so nothing depends
    // on it still existing when the game thread runs the task.
    getGameScheduler()->performFunctionInGameThread([text] { invokeErrorCallback(text, 1, nullptr); });
}

int invokeErrorCallback(const std::string& text, int fromOtherThread, void* object) {
    // The exchange sets the flag and reads its old value in one step. A call that finds it already
    // set skips the callback and leaves the flag to the call that set it.
    if (g_inCallback.exchange(true)) return 0;
    std::shared_ptr<const ErrorCallback> callback;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // This copy keeps the function alive while it runs, even if it replaces or clears itself.
        // The mutex is free again by then, so the callback may call the setters here without a
        // deadlock.
        callback = s.callback;
    }
    if (callback && *callback) (*callback)(text, fromOtherThread, object);
    g_inCallback.store(false);
    return 0;
}

void setErrorLog(const std::string& path, LineEncoder encoder) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // A path of 300 characters keeps its first 259.
    s.errorLog.path = path.substr(0, kMaxErrorLogPath);
    s.errorLog.encoder = encoder ? std::make_shared<const LineEncoder>(std::move(encoder)) : nullptr;
}

std::string errorLogPath() { return currentErrorLog().path; }

bool hasErrorLogPath() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return !s.errorLog.path.empty();
}

void setErrorCallback(ErrorCallback callback) {
    auto next = callback ? std::make_shared<const ErrorCallback>(std::move(callback)) : nullptr;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // After the swap, next holds the former callback. It was declared before the lock and is
    // therefore destroyed after it, so whatever the old function captured is not torn down under
    // the mutex.
    s.callback.swap(next);
}

void clearErrorCallback() {
    setErrorCallback(nullptr);
    g_inCallback.store(false);
}

bool hasErrorCallback() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.callback != nullptr;
}

}  // namespace engine::Debug
