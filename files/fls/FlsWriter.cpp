#include "files/fls/FlsWriter.h"

#include <cstring>

#include "files/ReplaceFile.h"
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

FlsWriter::~FlsWriter() {
    if (m_file) {
        std::fclose(m_file);
        discardReplacement(m_workingPath);
    }
}

bool FlsWriter::begin(const std::string& path) {
    m_path = path;
    m_workingPath = replacementPathFor(path);
    m_file = std::fopen(m_workingPath.c_str(), "w+b");
    if (!m_file) return false;
    m_offset = kFlsHeaderSize;
    return std::fwrite(kFlsHeader, 1, kFlsHeaderSize, m_file) == kFlsHeaderSize;
}

bool FlsWriter::add(FlsEntry entry, const std::vector<uint8_t>& stored) {
    if (!m_file || stored.size() != entry.dataSize || entry.name.size() > kFlsMaxName ||
        m_offset + kFlsLocalHeaderSize + stored.size() > UINT32_MAX)
        return false;
    std::vector<uint8_t> header;
    putU32(header, kFlsLocalTag);
    putU16(header, entry.compression);
    putU32(header, entry.crc);
    putU32(header, entry.dataSize);
    putU32(header, entry.fileSize);
    if (!writeAll(m_file, header) || !writeAll(m_file, stored)) return false;
    entry.localHeaderOffset = static_cast<uint32_t>(m_offset);
    m_offset += kFlsLocalHeaderSize + stored.size();
    m_entries.push_back(std::move(entry));
    return true;
}

bool FlsWriter::finish() {
    if (!m_file) return false;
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
    bool ok = writeAll(m_file, directory);
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok) {
        discardReplacement(m_workingPath);
        return false;
    }
    return commitReplacement(m_workingPath, m_path);
}

}  // namespace engine
