#pragma once
// Engine log: printf-style reporting used by every layer, from any thread.
// engine::log lines go to the log worker (worker 2), which echoes them to stdout (the
// console) and appends them to the engine log file; the caller never waits for file or
// console output. engine::logError lines go through Debug::print (stderr, engine log,
// error-log file, the scripts' error callback): they, and the console lines logged before
// them, are on the console when the call returns, so an error stands before what the script
// prints next; the file still waits for the worker.
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logErrorDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A progress line for the engine log file alone: nothing an author acts on, so not the console.
void logToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The first argument after the format is the GL error code (GLenum), normally printed by the
// format too. 0x0505 and 0x0506 are capped at 30 reports; 0x0505 also raises a memory warning.
void logGLError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same report of a finished message whose code (0 for none) the message need not print.
void logGLErrorMessage(unsigned code, const std::string& message);

enum ResStage { kResLoading = 0, kResParsing, kResCreating, kResRendering, kResOther };
const char* resStageName(int stage);  // "Other" for an index outside the stages

void logResError(const char* sourceFile, const char* function, const char* tag, const char* resource, int stage,
                 const char* format, ...) __attribute__((format(printf, 6, 7)));
// Messages holding "<key>format_wrong:</key>" are capped at 40 reports.
void logResFormatError(const char* resource, int stage, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void logMemoryNotEnough(const char* sourceFile, const char* function, int line);
// Optionally logs the script stack (and waits until it is written); always sets the
// assert-happened flag read by the crash handler.
void logAssertStack(bool printStack);
void clearAssertFlag();
bool isAssertHappened();

void setDebugCheckEnabled(bool enabled);
bool isDebugCheckEnabled();

// The shared format buffer: logFormatV's result is valid while the caller holds the mutex.
std::mutex& logFormatMutex();
const char* logFormatV(const char* format, va_list args);
void logLineV(const char* format, va_list args);
// Queues a finished line (with its "\n") for stdout and hands it to the log worker; dropped
// after shutdown.
void postLogLine(std::string line);
// Hands a finished text to the log worker for the engine log file alone, in order with the
// lines posted before it (one record a line, line feed or not); an empty text, or one posted
// after shutdown, is dropped.
void postLogFileText(std::string text);
// The log worker's task: the console lines queued so far, then the line into the engine log file.
void writeLogLine(const std::string& line);

// Posts a task to the log worker; false when the task manager is gone (the task is dropped).
bool postToLogWorker(std::function<void()> task);
// Runs the task on the log worker and waits for it; directly when called on the worker or
// when the task manager is gone.
void runOnLogWorker(const std::function<void()>& task);
// Runs the wait (here, for what the log worker is writing) with the idle-priority worker lifted.
void waitWithLogWorkerLifted(const std::function<void()>& wait);

// Set by the Director: called on the game thread after a GL out-of-memory report.
void setMemoryWarningHandler(std::function<void()> handler);
// Set by the script host: the current script stack, for logAssertStack and the script-facing
// error lines.
void setScriptStackProvider(std::function<std::string()> provider);
// The provider's stack; empty without one.
std::string currentScriptStack();
// Set by the script host: the stack of the script whose call this thread is running, for the
// lines a reader logs while a script's call loads its file. Empty when the thread runs no
// script now (a worker, or the engine's own frame); it never waits for the interpreter.
void setCallingScriptStackProvider(std::function<std::string()> provider);
std::string callingScriptStack();

}  // namespace engine
