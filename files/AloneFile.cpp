/*
 * Wraps a C stream and, on request, a cached copy of the whole content. Read, Write, Seek and Tell
 * work on the stream, while GetBuffer and GetSubBuffer serve the cache. Close drops both, and Open
 * starts with it, so an object can be reused.
 */
#include "files/AloneFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "files/Paths.h"

namespace engine {

CCAloneFile::~CCAloneFile() { Close(); }

bool CCAloneFile::Open(const std::string& path, const char* mode) {
    Close();
    if (path.size() >= kMaxPath) {
        logError("AloneFile Open FileName:%s exceed MAX_PATH", shownName(path).c_str());
        return false;
    }
    m_stream = std::fopen(path.c_str(), mode);
    return m_stream != nullptr;
}

int64_t CCAloneFile::Read(void* buffer, int64_t n) {
    if (!m_stream || n <= 0) return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(n), m_stream));
}

int64_t CCAloneFile::Write(const void* buffer, int64_t n) {
    if (!m_stream || n <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(n), m_stream));
}

int64_t CCAloneFile::Seek(int64_t offset, int origin) {
    if (!m_stream) return -1;
    // Indexed by origin; the range test below comes first in the condition, so a bad origin never
    // reaches the array.
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2 || fseeko(m_stream, offset, kWhence[origin]) != 0) {
        logError("Alone file seek error!");
        return -1;
    }
    return ftello(m_stream);
}

int64_t CCAloneFile::Tell() { return m_stream ? ftello(m_stream) : -1; }

// The stream's error flag outlasts the write that set it, so an earlier failure is still reported
// when this fflush succeeds.
bool CCAloneFile::Flush() { return m_stream && std::fflush(m_stream) == 0 && !std::ferror(m_stream); }

// Pointers obtained from GetBuffer or GetSubBuffer are invalid afterwards, unless ResetMembers
// gave up the buffer first.
void CCAloneFile::Close() {
    std::free(m_buffer);
    m_buffer = nullptr;
    m_size = 0;
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
}

int64_t CCAloneFile::GetSize() {
    if (m_buffer) return m_size;
    struct stat st;
    if (!m_stream || fstat(fileno(m_stream), &st) != 0) return 0;
    return st.st_size;
}

// Loading moves the stream position to the end of the content, so a following Read needs a Seek
// first. An empty file gives null, as a failed read does.
uint8_t* CCAloneFile::GetBuffer(bool) {
    if (m_buffer) return m_buffer;
    int64_t size = GetSize();
    if (size <= 0) return nullptr;
    // Always one zero byte behind the content, so text readers can rely on it.
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!buffer) return nullptr;
    if (fseeko(m_stream, 0, SEEK_SET) != 0 ||
        std::fread(buffer, 1, static_cast<size_t>(size), m_stream) != static_cast<size_t>(size)) {
        std::free(buffer);
        return nullptr;
    }
    buffer[size] = 0;
    m_buffer = buffer;
    m_size = size;
    return m_buffer;
}

const uint8_t* CCAloneFile::GetSubBuffer(int64_t offset, int64_t length, int64_t& count) {
    count = 0;
    if (!GetBuffer(false) || offset < 0 || offset >= m_size || length <= 0) return nullptr;
    // With 10 bytes, offset 7 and length 5, count becomes 3. Subtracting also avoids the overflow
    // that offset + length could cause.
    count = std::min(length, m_size - offset);
    return m_buffer + offset;
}

// The stream stays open, so a later GetBuffer reads the content again into a new buffer.
void CCAloneFile::ResetMembers() {
    m_buffer = nullptr;
    m_size = 0;
}

}  // namespace engine
