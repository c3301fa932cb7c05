#pragma once
// Text helpers shared by the log files: the growing format buffers, time stamps, the
// per-line transform of the log encode type, and writing text to a stream.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

// A printf buffer that grows to fit and is never shrunk. Not locked: each instance has one
// owner (a mutex, a thread).
class FormatBuffer {
public:
    static constexpr size_t kInitialSize = 16384;

    explicit FormatBuffer(size_t initialSize = kInitialSize) : size_(initialSize < 3 ? 3 : initialSize) {}
    ~FormatBuffer();
    FormatBuffer(const FormatBuffer&) = delete;
    FormatBuffer& operator=(const FormatBuffer&) = delete;

    // The formatted text, valid until the next call; "" when no buffer could be had.
    const char* formatV(const char* format, va_list args);
    size_t size() const { return size_; }

private:
    char* buffer_ = nullptr;
    size_t size_;
};

// Log-worker only: formats time stamps and named-file lines.
std::string formatLogText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatLogTextV(const char* format, va_list args);
// Game thread only: the script error printer's buffer.
std::string formatStatic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "[%d-%02d-%2d %02d:%02d:%02d]\n" with the local date and time.
std::string dateTimeStampLine();
// "[%02d:%02d:%02d] " with the local time.
std::string timeStampPrefix();

// Engine log lines and named log files carry time stamps once this is on; never switched off.
void enableLogTimeStamps();
bool logTimeStampsEnabled();

// 1 turns on the per-line transform of writeLogText; other values write text unchanged.
void setLogEncodeType(uint8_t type);
uint8_t getLogEncodeType();
// The transform of type 1: each line's byte j becomes byte ^ (j % 256) unless that gives
// NUL, LF or CR; every line is followed by LF.
std::string encodeLogText(std::string_view text);

// Writes the text through the log encode type, then flushes.
void writeLogText(std::FILE* stream, std::string_view text);

}  // namespace engine
