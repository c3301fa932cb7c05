#include "files/pack/PackReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "files/File.h"
#include "files/codec/DecodeData.h"

namespace engine {
namespace {

std::atomic<int> g_pakDecompressMode{kDecodeXor};

}  // namespace

void CCf_SetPakDecompressMode(int n) {
    int mode = kDecodeXor;
    switch (n) {
        case 1: mode = kDecodeNrv2b; break;
        case 2: mode = kDecodeLzma; break;
        case 3: mode = kDecodeNrv2bAlt; break;
        case 4: mode = kDecodeXorBrotli; break;
        default: break;
    }
    g_pakDecompressMode.store(mode);
}

int CCf_GetPakDecompressMode() { return g_pakDecompressMode.load(); }

int packDecodeModeForTag(uint32_t tag) {
    if (tag == kPackTagXor) return kDecodeXor;
    if (tag == kPackTagXorBrotli) return kDecodeXorBrotli;
    return g_pakDecompressMode.load();
}

CXPackReader::~CXPackReader() { Close(); }

bool CXPackReader::Open(const std::string& path, int packIndex) {
    Close();
    m_refusal = openFile(path);
    if (m_refusal.kind != PackRefusal::Kind::None) {
        Close();
        return false;
    }
    m_packIndex = packIndex;
    m_path = path;
    return true;
}

PackRefusal CXPackReader::openFile(const std::string& path) {
    using Kind = PackRefusal::Kind;
    PackRefusal refusal;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) {
        refusal.kind = errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unreadable;
        return refusal;
    }
    refusal.fileSize = static_cast<uint64_t>(st.st_size);
    uint8_t raw[kPackHeaderSize];
    if (refusal.fileSize <= kPackHeaderSize) {
        refusal.kind = S_ISREG(st.st_mode) ? Kind::Short : Kind::Unreadable;
        return refusal;
    }
    if (::pread(m_fd, raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
        refusal.kind = Kind::Unreadable;
        return refusal;
    }
    m_fileSize = refusal.fileSize;
    const PackHeader h = refusal.header = decodePackHeader(raw);
    // The index (count x 16 bytes) must lie wholly inside the file.
    if (h.magic != kPackMagic) refusal.kind = Kind::Magic;
    else if (h.count == 0) refusal.kind = Kind::NoEntries;
    else if (h.indexOffset < kPackHeaderSize ||
             uint64_t{h.indexOffset} + uint64_t{h.count} * kPackIndexEntrySize > m_fileSize)
        refusal.kind = Kind::IndexOutside;
    else if (h.dataStart < kPackHeaderSize || h.dataStart >= m_fileSize) refusal.kind = Kind::DataOutside;
    if (refusal.kind != Kind::None) return refusal;
    std::vector<uint8_t> bytes(static_cast<size_t>(h.count) * kPackIndexEntrySize);
    if (::pread(m_fd, bytes.data(), bytes.size(), h.indexOffset) != static_cast<ssize_t>(bytes.size())) {
        refusal.kind = Kind::Unreadable;
        return refusal;
    }
    m_index.resize(h.count);
    m_ids.resize(h.count);
    for (uint32_t i = 0; i < h.count; ++i) {
        m_index[i] = decodePackIndexEntry(bytes.data() + size_t{i} * kPackIndexEntrySize);
        m_ids[i] = m_index[i].id;
    }
    return refusal;
}

void CXPackReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_index.clear();
    m_ids.clear();
    m_fileSize = 0;
    m_packIndex = -1;
    m_path.clear();
}

int CXPackReader::FindIndex(uint32_t id) const {
    int64_t lo = 0, hi = static_cast<int64_t>(m_ids.size()) - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        uint32_t midId = m_ids[static_cast<size_t>(mid)];
        if (id < midId)
            hi = mid - 1;
        else if (id > midId)
            lo = mid + 1;
        else
            return static_cast<int>(mid);
    }
    return -1;
}

bool CXPackReader::FindEntry(uint32_t id, PackEntryInfo& info) const {
    if (id == 0) return false;
    int position = FindIndex(id);
    if (position < 0) return false;
    info.id = id;
    info.packIndex = static_cast<int16_t>(m_packIndex);
    info.indexPosition = position;
    info.readPosition = 0;
    info.originalSize = m_index[static_cast<size_t>(position)].originalSize;
    return true;
}

bool CXPackReader::validEntry(const PackEntryInfo& info) const {
    return info.id != 0 && info.indexPosition >= 0 && static_cast<size_t>(info.indexPosition) < m_index.size() &&
           m_index[static_cast<size_t>(info.indexPosition)].id == info.id;
}

bool CXPackReader::readRange(uint64_t offset, uint32_t length, uint8_t* out) const {
    if (m_fd < 0 || !inFile(offset, length)) return false;
    uint64_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(m_fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<uint64_t>(n);
    }
    return true;
}

bool CXPackReader::inFile(uint64_t offset, uint32_t length) const { return offset + length <= m_fileSize; }

bool CXPackReader::ReadEntryData(uint8_t* output, uint32_t originalSize, uint32_t tag, uint32_t dataOffset,
                                 uint32_t storedSize) const {
    if (tag == kPackTagPlain) return storedSize == originalSize && readRange(dataOffset, storedSize, output);
    // The index is not trusted: an entry outside the file costs no buffer.
    if (!inFile(dataOffset, storedSize)) return false;
    std::vector<uint8_t> stored(storedSize);
    if (!readRange(dataOffset, storedSize, stored.data())) return false;
    std::size_t count = originalSize;
    return CCf_DecodeData(stored.data(), storedSize, output, count, packDecodeModeForTag(tag)) &&
           count == originalSize;
}

uint8_t* CXPackReader::ReadEntry(const PackEntryInfo& info, bool addNul) const {
    if (!validEntry(info)) return nullptr;
    const PackIndexEntry& e = m_index[static_cast<size_t>(info.indexPosition)];
    if (e.originalSize > kMaxDecodedSize || !inFile(e.dataOffset, e.storedSize()) ||
        (e.tag() != kPackTagPlain &&
         !decodedSizePossible(packDecodeModeForTag(e.tag()), e.storedSize(), e.originalSize)))
        return nullptr;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t{e.originalSize} + (addNul ? 1 : 0) + 1));
    if (!buffer) return nullptr;
    if (!ReadEntryData(buffer, e.originalSize, e.tag(), e.dataOffset, e.storedSize())) {
        std::free(buffer);
        return nullptr;
    }
    if (addNul) buffer[e.originalSize] = 0;
    return buffer;
}

int64_t CXPackReader::ReadPart(PackEntryInfo& info, void* destination, int64_t n) const {
    if (!destination || info.id == 0 || !validEntry(info)) return 0;
    const int64_t size = m_index[static_cast<size_t>(info.indexPosition)].originalSize;
    if (info.readPosition < 0) info.readPosition = 0;
    if (info.readPosition >= size) {
        info.readPosition = size;
        return 0;
    }
    uint8_t* whole = ReadEntry(info, false);
    if (!whole) return 0;
    int64_t count = readFromMemory(whole, size, info.readPosition, destination, n);
    std::free(whole);
    return count;
}

}  // namespace engine
