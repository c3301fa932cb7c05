/*
 * Serves one pack entry as a file in two modes: reads go through the pack manager until GetBuffer
 * has fetched the whole entry, and from then on they come from that memory.
 */
#include "files/PackFile.h"

#include <cstdlib>

#include "files/pack/PackManager.h"

namespace engine {

CCPackFile::~CCPackFile() { Close(); }

bool CCPackFile::Open(const std::string& name) {
    // Frees an earlier entry's buffer first; otherwise Read would go on serving the old bytes
    // under the new name.
    Close();
    if (!CPackManager::instance().FindEntry(name, m_info)) return false;
    m_name = name;
    return true;
}

int64_t CCPackFile::Read(void* buffer, int64_t n) {
    if (m_buffer) return readFromMemory(m_buffer, m_info.originalSize, m_info.readPosition, buffer, n);
    return CPackManager::instance().ReadPart(m_info, buffer, n);
}

int64_t CCPackFile::Seek(int64_t offset, int origin) {
    // An id of 0 is taken to mean that no entry is open.
    if (m_info.id == 0) return 0;
    m_info.readPosition = clampedSeek(m_info.readPosition, m_info.originalSize, offset, origin);
    return m_info.readPosition;
}

void CCPackFile::Close() {
    std::free(m_buffer);
    m_buffer = nullptr;
    m_info = PackEntryInfo{};
    m_name.clear();
}

uint8_t* CCPackFile::GetBuffer(bool) {
    // Always decoded with a zero byte behind it; the caller may rely on it for text.
    if (!m_buffer && m_info.id != 0) m_buffer = CPackManager::instance().ReadEntry(m_info, m_name, true);
    return m_buffer;
}

}  // namespace engine
