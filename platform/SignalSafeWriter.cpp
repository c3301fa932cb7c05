#include "platform/SignalSafeWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ByteCopy.h"

namespace engine::platform {

bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

SignalSafeWriter& SignalSafeWriter::putBytes(const char* data, size_t length)
{
    if (length >= sizeof(m_buffer)) {
        flush();
        writeAll(m_fd, data, length);
        return *this;
    }
    if (m_used + length > sizeof(m_buffer))
        flush();
    copyBytes(m_buffer + m_used, data, length);
    m_used += length;
    return *this;
}

SignalSafeWriter& SignalSafeWriter::put(std::string_view text)
{
    return putBytes(text.data(), text.size());
}

SignalSafeWriter& SignalSafeWriter::put(const char* text)
{
    return text ? putBytes(text, strlen(text)) : *this;
}

size_t formatUnsigned(uint64_t value, char* buffer)
{
    char digits[20];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = '\0';
    return n;
}

SignalSafeWriter& SignalSafeWriter::putUnsigned(uint64_t value)
{
    char text[21];
    return putBytes(text, formatUnsigned(value, text));
}

SignalSafeWriter& SignalSafeWriter::putSigned(int64_t value)
{
    if (value < 0) {
        putBytes("-", 1);
        return putUnsigned(0 - static_cast<uint64_t>(value));
    }
    return putUnsigned(static_cast<uint64_t>(value));
}

SignalSafeWriter& SignalSafeWriter::putHex(uint64_t value)
{
    char text[18] = {'0', 'x'};
    char digits[16];
    size_t n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        text[2 + i] = digits[n - 1 - i];
    return putBytes(text, 2 + n);
}

void SignalSafeWriter::flush()
{
    if (m_used > 0)
        writeAll(m_fd, m_buffer, m_used);
    m_used = 0;
}

long readSmallFile(const char* path, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return -1;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t used = 0;
    while (used + 1 < capacity) {
        ssize_t n = ::read(fd, buffer + used, capacity - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    buffer[used] = '\0';
    return static_cast<long>(used);
}

uint64_t findNumberAfter(const char* text, const char* key)
{
    const char* at = strstr(text, key);
    if (!at)
        return 0;
    at += strlen(key);
    while (*at == ' ' || *at == '\t' || *at == ':')
        ++at;
    uint64_t value = 0;
    while (*at >= '0' && *at <= '9')
        value = value * 10 + static_cast<uint64_t>(*at++ - '0');
    return value;
}

}  // namespace engine::platform
