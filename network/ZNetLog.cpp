/*
 * Filters and formats log lines and hands them to replaceable process-wide callbacks. Log and
 * FileLog drop a line when its level is too low or their callback is empty. With the default
 * routing both end in WriteLog, which uses the installed writer or, without one, ZNetLogManager.
 * Assertions and the last-error text bypass the level filter.
 */
#include "network/ZNetLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "network/ZNetLogManager.h"

namespace ZNet {
namespace {

constexpr size_t kLineSize = 4096;
// The level text takes 7 characters, so 7 + 4088 = 4095 stays within kLineSize. Longer messages
// are cut.
constexpr size_t kMessageSize = 4088;
constexpr size_t kAssertSize = 4095;
constexpr const char* kLevelTexts[] = {"[TRACE]", "[DEBUG]", "[INFO ]", "[WARN ]", "[ERROR]"};

int g_level = LOG_INFO;
LogFunc g_libraryLog;
LogFunc g_fileLog;
LogFunc g_writer;
PrintFunc g_print;
AssertFunc g_assert;
char g_lastError[4096];

// The range test also guards the index into kLevelTexts.
bool passes(int level) { return level >= g_level && level >= LOG_TRACE && level <= LOG_ERROR; }

// The level text followed by the formatted message.
void formatLine(char (&line)[kLineSize], int level, const char* format, va_list args) {
    int prefix = std::snprintf(line, kLineSize, "%s", kLevelTexts[level]);
    std::vsnprintf(line + prefix, kMessageSize, format, args);
}

}  // namespace

int SetLogLevel(int level) {
    if (level < LOG_TRACE || level > LOG_ERROR) return -1;
    g_level = level;
    return 0;
}

int GetLogLevel() { return g_level; }

void SetLibraryLogFunc(LogFunc func) { g_libraryLog = std::move(func); }

void SetFileLogFunc(LogFunc func) {
    g_fileLog = std::move(func);
    // The library log gets its own copy, so a later change of the file log does not alter it.
    if (!g_libraryLog) g_libraryLog = g_fileLog;
}

void SetLogFunc(LogFunc func) { g_writer = std::move(func); }
void SetLogPrintFunc(PrintFunc func) { g_print = std::move(func); }
void SetAssertFunc(AssertFunc func) { g_assert = std::move(func); }

void Log(int level, const char* format, ...) {
    if (!passes(level) || !g_libraryLog) return;
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    formatLine(line, level, format, args);
    va_end(args);
    g_libraryLog("znet", line);
}

void FileLog(int level, const char* file, const char* format, ...) {
    if (!passes(level) || !g_fileLog) return;
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    formatLine(line, level, format, args);
    va_end(args);
    g_fileLog(file, line);
}

void FileLogAlways(const char* file, const char* format, ...) {
    if (!g_fileLog) return;
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, kMessageSize, format, args);
    va_end(args);
    g_fileLog(file, line);
}

void WriteLog(const char* file, const char* line) {
    if (g_writer)
        g_writer(file, line);
    else
        ZNetLogManager::instance().write(file, line);
}

void Assert(const char* format, ...) {
    char message[kAssertSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::printf("ZNet_Assert %s\n", message);
    if (g_assert) g_assert(0, message);
}

// The arguments must not point into the text from GetLastError, because that buffer is overwritten
// while they are read.
void SetLastError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
    va_end(args);
}

// The pointer is to the shared buffer, so the text changes with the next SetLastError.
const char* GetLastError() { return g_lastError; }

void InstallDefaultLogRouting() {
    // The channel "znet" becomes the file "znet.txt".
    g_libraryLog = [](const char* channel, const char* line) {
        WriteLog((std::string(channel) + ".txt").c_str(), line);
    };
    // File names pass through unchanged.
    g_fileLog = [](const char* file, const char* line) { WriteLog(file, line); };
    g_print = [](const char* text) { std::printf("%s\n", text); };
}

}  // namespace ZNet
