#pragma once
// The ZNet library's log levels, its five process-wide output callbacks, assertions and the
// last-error text. Everything runs on the game thread.
#include <functional>

namespace ZNet {

enum LogLevel : int { LOG_TRACE = 0, LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR };

// (channel or file name, line)
using LogFunc = std::function<void(const char*, const char*)>;
using PrintFunc = std::function<void(const char*)>;
// (condition, always 0; message)
using AssertFunc = std::function<void(int, const char*)>;

// 0 for levels 0 to 4; -1 and no change for anything else.
int SetLogLevel(int level);
int GetLogLevel();

void SetLibraryLogFunc(LogFunc func);
// Also becomes the library log when none is installed.
void SetFileLogFunc(LogFunc func);
// An empty function restores the default file writer.
void SetLogFunc(LogFunc func);
void SetLogPrintFunc(PrintFunc func);
void SetAssertFunc(AssertFunc func);

// Library log, channel "znet", behind the level's seven-character text.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// File log: the level text, then the message, to the named file.
void FileLog(int level, const char* file, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// File log whatever the level, without a level text.
void FileLogAlways(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Through the installed writer (or the default one).
void WriteLog(const char* file, const char* line);

// Prints "ZNet_Assert <message>" and calls the assert callback; execution goes on.
void Assert(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* GetLastError();

// The module's start-up routing: library and file logs to the writer, print to stdout.
void InstallDefaultLogRouting();

}  // namespace ZNet
