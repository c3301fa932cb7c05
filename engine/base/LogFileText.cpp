/*
 * Turns printf-style input into finished text and puts it on a stream. A FormatBuffer formats into
 * memory that grows until the result fits, and the free functions copy that result into a string
 * before the buffer is used again. writeLogText then writes text as it is or through
 * encodeLogText, depending on the encode type. The time-stamp switch is only stored here; callers
 * ask for it and add the stamp themselves.
 */
#include "engine/base/LogFileText.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace engine {
namespace {

// A format whose result stays negative (an encoding error) would double forever.
constexpr size_t kMaxFormatBuffer = size_t(1) << 30;

std::atomic<bool> g_timeStamps{false};
std::atomic<uint8_t> g_encodeType{0};

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

}  // namespace

FormatBuffer::~FormatBuffer() { std::free(buffer_); }

const char* FormatBuffer::formatV(const char* format, va_list args) {
    for (;;) {
        if (!buffer_) buffer_ = static_cast<char*>(std::malloc(size_));
        if (!buffer_) return "";
        // With 16384 bytes the limit is 16382. A 20000-character result makes next 20003, whose
        // limit of 20001 just holds the text and its NUL, so the second pass succeeds.
        const size_t limit = size_ - 2;
        va_list attempt;
        // vsnprintf uses up its va_list, and a second pass needs the arguments from the start.
        va_copy(attempt, args);
        const int written = std::vsnprintf(buffer_, limit, format, attempt);
        va_end(attempt);
        // A result equal to the limit was cut by one character: that too needs more room.
        if (written >= 0 && size_t(written) < limit) {
            buffer_[written] = '\0';
            return buffer_;
        }
        const size_t next = written < 0 ? size_ * 2 : size_t(written) + 3;
        if (next > kMaxFormatBuffer) return "";
        std::free(buffer_);
        buffer_ = nullptr;
        size_ = next;
    }
}

std::string formatLogTextV(const char* format, va_list args) {
    static FormatBuffer buffer;
    return buffer.formatV(format, args);
}

std::string formatLogText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatLogTextV(format, args);
    va_end(args);
    return text;
}

std::string formatStatic(const char* format, ...) {
    // Its own buffer, because the one in formatLogTextV belongs to the log worker.
    static FormatBuffer buffer;
    va_list args;
    va_start(args, format);
    std::string text = buffer.formatV(format, args);
    va_end(args);
    return text;
}

std::string dateTimeStampLine() {
    const std::tm t = localNow();
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0. The day is padded with a space, so tm_mon 2 and
    // tm_mday 5 print as "03- 5".
    std::snprintf(stamp, sizeof stamp, "[%d-%02d-%2d %02d:%02d:%02d]\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return stamp;
}

std::string timeStampPrefix() {
    const std::tm t = localNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", t.tm_hour, t.tm_min, t.tm_sec);
    return stamp;
}

void enableLogTimeStamps() { g_timeStamps.store(true, std::memory_order_relaxed); }
bool logTimeStampsEnabled() { return g_timeStamps.load(std::memory_order_relaxed); }

void setLogEncodeType(uint8_t type) { g_encodeType.store(type, std::memory_order_relaxed); }
uint8_t getLogEncodeType() { return g_encodeType.load(std::memory_order_relaxed); }

std::string encodeLogText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    size_t lineStart = 0;
    // Text ending in LF gets no extra empty line, text without one gains it, and empty text stays
    // empty.
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        for (size_t i = lineStart; i < lineEnd; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // The count restarts at each line: "AB" becomes "AC", as 0x42 ^ 1 is 0x43. Byte 0x41
            // at index 65 would give NUL and is kept.
            const auto coded = static_cast<unsigned char>(byte ^ ((i - lineStart) % 256));
            out += char(coded == 0x00 || coded == 0x0A || coded == 0x0D ? byte : coded);
        }
        out += '\n';
        lineStart = lineEnd + 1;
    }
    return out;
}

void writeLogText(std::FILE* stream, std::string_view text) {
    if (!stream) return;
    if (getLogEncodeType() == 1) {
        const std::string coded = encodeLogText(text);
        std::fwrite(coded.data(), 1, coded.size(), stream);
    } else {
        std::fwrite(text.data(), 1, text.size(), stream);
    }
    std::fflush(stream);
}

}  // namespace engine
