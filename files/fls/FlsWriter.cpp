#include "files/fls/FlsWriter.h"

#include <cstring>

#include "platform/ReplaceFile.h"
#include "files/pack/PackFormat.h"

namespace engine {
namespace {

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An empty entry has no buffer at all: fwrite is never handed a null pointer.
bool writeAll(std::FILE* file, const std::vector<uint8_t>& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

bool FlsWriter::begin(const std::string& path) {
    m_file = std::make_unique<platform::ReplacementFile>(path);
    if (!m_file->stream()) return false;
    m_offset = kFlsHeaderSize;
    return std::fwrite(kFlsHeader, 1, kFlsHeaderSize, m_file->stream()) == kFlsHeaderSize;
}

bool FlsWriter::add(FlsEntry entry, const std::vector<uint8_t>& stored) {
    if (!m_file || !m_file->stream() || stored.size() != entry.dataSize || entry.name.size() > kFlsMaxName ||
        m_offset + kFlsLocalHeaderSize + stored.size() > UINT32_MAX)
        return false;
    std::vector<uint8_t> header;
    putU32(header, kFlsLocalTag);
    putU16(header, entry.compression);
    putU32(header, entry.crc);
    putU32(header, entry.dataSize);
    putU32(header, entry.fileSize);
    if (!writeAll(m_file->stream(), header) || !writeAll(m_file->stream(), stored)) return false;
    entry.localHeaderOffset = static_cast<uint32_t>(m_offset);
    m_offset += kFlsLocalHeaderSize + stored.size();
    m_entries.push_back(std::move(entry));
    return true;
}

bool FlsWriter::finish() {
    if (!m_file || !m_file->stream()) return false;
    std::vector<uint8_t> directory;
    for (const FlsEntry& e : m_entries) {
        putU32(directory, kFlsDirectoryTag);
        putU16(directory, e.compression);
        putU16(directory, e.time);
        putU16(directory, e.date);
        putU32(directory, e.crc);
        putU32(directory, e.dataSize);
        putU32(directory, e.fileSize);
        putU32(directory, e.localHeaderOffset);
        putU16(directory, static_cast<uint16_t>(e.name.size()));
        const std::string stored = scrambleFlsName(e.name);
        directory.insert(directory.end(), stored.begin(), stored.end());
    }
    if (m_offset + directory.size() > UINT32_MAX) return false;
    putU32(directory, static_cast<uint32_t>(m_offset));
    putU32(directory, kFlsEndMagic);
    return m_file->finish(writeAll(m_file->stream(), directory));
}

}  // namespace engine
