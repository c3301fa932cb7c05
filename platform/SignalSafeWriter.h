#pragma once
// Buffered text output to a file descriptor that uses only async-signal-safe calls
// (write), so the crash handler can format its report without malloc or stdio.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::platform {

class SignalSafeWriter {
public:
    explicit SignalSafeWriter(int fd) : m_fd(fd) {}
    ~SignalSafeWriter() { flush(); }
    SignalSafeWriter(const SignalSafeWriter&) = delete;
    SignalSafeWriter& operator=(const SignalSafeWriter&) = delete;

    SignalSafeWriter& put(std::string_view text);
    SignalSafeWriter& put(const char* text);
    SignalSafeWriter& putBytes(const char* data, size_t length);
    SignalSafeWriter& putSigned(int64_t value);
    SignalSafeWriter& putUnsigned(uint64_t value);
    SignalSafeWriter& putHex(uint64_t value);
    void flush();
    int fd() const { return m_fd; }

private:
    int m_fd;
    size_t m_used = 0;
    char m_buffer[512];
};

// write() until every byte is out or the descriptor fails; EINTR is retried.
bool writeAll(int fd, const char* data, size_t length);

// Reads at most capacity - 1 bytes of a small file (/proc, /sys) into buffer and
// terminates it; returns the byte count, or -1 when the file cannot be read.
// Async-signal-safe.
long readSmallFile(const char* path, char* buffer, size_t capacity);

// The unsigned number after "key" in a "key value" text such as /proc/meminfo;
// 0 when the key is absent. Async-signal-safe.
uint64_t findNumberAfter(const char* text, const char* key);

// Decimal text of value into buffer (at least 21 bytes); returns the length.
size_t formatUnsigned(uint64_t value, char* buffer);

}  // namespace engine::platform
