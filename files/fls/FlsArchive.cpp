/*
 * Opens an FLS archive by its last bytes: the end record gives the offset of the directory, whose
 * records become the entry list. No file handle is kept, so readStored reopens the archive by its
 * path for each entry and fetches the bytes behind the local header. read builds on that,
 * inflating where needed and handing data out only after its size and CRC-32 match the directory.
 */
#include "files/fls/FlsArchive.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "files/codec/DecodeData.h"
#include "files/pack/PackFormat.h"

namespace engine {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The pattern must hold exactly one string conversion. Callers limit it to 200 characters, which
// leaves 99 for the fixed text around the path.
std::string format200(const char* pattern, const std::string& path) {
    char line[300];
    std::snprintf(line, sizeof line, pattern, path.c_str());
    return line;
}

constexpr uint64_t kMaxDeflateRatio = 1032;

// Low byte first: 0x34 0x12 gives 0x1234.
uint16_t loadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Leaves the file position right behind the bytes it read, which open relies on when it reads a
// name after the fixed part of a record.
bool readAt(std::FILE* f, uint64_t offset, void* out, size_t n) {
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// Moves the position to the end of the file, so a reader has to seek afterwards. Returns -1 when
// the seek fails.
int64_t fileSizeOf(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    return ftello(f);
}

std::string backslashed(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

}  // namespace

bool FlsArchive::open(const std::string& path, std::string& error) {
    // Emptied before any check, so a failed open does not leave the entries of an earlier archive
    // behind.
    m_entries.clear();
    m_path = path;
    if (path.size() > kFlsMaxName) {
        error = "Zip path name is too long";
        return false;
    }
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = format200("can't open Zip file: '%.200s'", path);
        return false;
    }
    const int64_t size = fileSizeOf(f.get());
    uint8_t end[kFlsEndRecordSize];
    // The length is tested first because the offset of the end record would be negative in a
    // shorter file. The record starts with the directory offset, and its magic follows at byte 4.
    if (size < kFlsEndRecordSize || !readAt(f.get(), static_cast<uint64_t>(size - kFlsEndRecordSize), end, sizeof end) ||
        loadU32(end + 4) != kFlsEndMagic) {
        error = format200("not a Fls file: '%.200s'", path);
        return false;
    }
    const uint64_t directoryEnd = static_cast<uint64_t>(size - kFlsEndRecordSize);
    uint64_t at = loadU32(end);
    // Records are read while the tag matches and the record lies before the end record.
    while (at + kFlsDirectoryFixedSize <= directoryEnd) {
        uint8_t fixed[kFlsDirectoryFixedSize];
        // A failed read or a foreign tag ends the directory quietly: the entries read so far are
        // kept and open still succeeds.
        if (!readAt(f.get(), at, fixed, sizeof fixed) || loadU32(fixed) != kFlsDirectoryTag) break;
        const uint16_t nameLength = loadU16(fixed + 26);
        if (at + kFlsDirectoryFixedSize + nameLength > directoryEnd) break;
        std::string name(nameLength, '\0');
        if (nameLength && std::fread(name.data(), 1, nameLength, f.get()) != nameLength) break;
        // The name is unscrambled before its slashes are unified, since the stored bytes are not
        // yet the real characters. It is then cut to kFlsMaxName.
        name = backslashed(scrambleFlsName(name)).substr(0, kFlsMaxName);
        FlsEntry e;
        e.compression = loadU16(fixed + 4);
        e.time = loadU16(fixed + 6);
        e.date = loadU16(fixed + 8);
        e.crc = loadU32(fixed + 10);
        e.dataSize = loadU32(fixed + 14);
        e.fileSize = loadU32(fixed + 18);
        e.localHeaderOffset = loadU32(fixed + 22);
        e.name = std::move(name);
        m_entries.push_back(std::move(e));
        // Steps by the stored name length, not by that of the shortened name, or the next record
        // would be looked for too early.
        at += kFlsDirectoryFixedSize + nameLength;
    }
    return true;
}

// Searches in directory order, so the first of two equal names wins. The comparison is
// case-sensitive. The pointer leads into the entry list and is no longer valid once open is called
// again.
const FlsEntry* FlsArchive::find(std::string_view name) const {
    const std::string key = backslashed(name);
    for (const FlsEntry& e : m_entries)
        if (e.name == key) return &e;
    return nullptr;
}

bool FlsArchive::readStored(const FlsEntry& entry, std::vector<uint8_t>& out, std::string& error) const {
    FilePtr f(std::fopen(m_path.c_str(), "rb"));
    if (!f) {
        error = "zipimport: can not open file " + m_path;
        return false;
    }
    const int64_t size = fileSizeOf(f.get());
    uint8_t tag[4];
    if (!readAt(f.get(), entry.localHeaderOffset, tag, sizeof tag) || loadU32(tag) != kFlsLocalTag) {
        error = "bad local file header in " + m_path;
        return false;
    }
    // The data is taken to begin a fixed distance behind the local header's start. The sum is
    // 64-bit, so an offset near 4 GiB does not wrap around and slip past the length check below.
    const uint64_t dataAt = uint64_t{entry.localHeaderOffset} + kFlsLocalHeaderSize;
    out.clear();
    if (dataAt + entry.dataSize > static_cast<uint64_t>(size)) {
        error = "zipimport: can't read data";
        return false;
    }
    out.resize(entry.dataSize);
    if (entry.dataSize && !readAt(f.get(), dataAt, out.data(), out.size())) {
        error = "zipimport: can't read data";
        return false;
    }
    return true;
}

bool FlsArchive::read(const FlsEntry& entry, std::vector<uint8_t>& out, std::string& error) const {
    std::vector<uint8_t> stored;
    if (!readStored(entry, stored, error)) return false;
    if (entry.compression == 0) {
        out = std::move(stored);
    } else {
        // Deflate makes at most 1032 bytes of each stored byte: a larger promised size is a lie
        // that would size the buffer from the header alone.
        if (entry.fileSize > kMaxDecodedSize || entry.fileSize > uint64_t{stored.size()} * kMaxDeflateRatio) {
            error = "can't decompress data; entry too large: " + entry.name;
            return false;
        }
        out.assign(entry.fileSize, 0);
        z_stream z{};
        // Negative window bits select raw deflate, without the zlib header and trailer. The
        // integrity check is the CRC-32 further down.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            error = "can't decompress data";
            return false;
        }
        z.next_in = stored.data();
        z.avail_in = static_cast<uInt>(stored.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int r = inflate(&z, Z_FINISH);
        // Both halves are needed: a stream may end before the output is full, or fill it and still
        // go on. Either way the promised size was wrong.
        const bool complete = r == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
        if (!complete) {
            error = "can't decompress data in " + m_path + ": " + entry.name;
            return false;
        }
    }
    // For an entry stored without compression this is the first time its length is compared with
    // the directory's size. On a mismatch the output is emptied, so the caller gets no unverified
    // bytes.
    if (out.size() != entry.fileSize ||
        static_cast<uint32_t>(crc32(0L, out.data(), static_cast<uInt>(out.size()))) != entry.crc) {
        error = "bad CRC-32 for " + entry.name + " in " + m_path;
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
