/*
 * Builds the inputs the file tests read: temporary folders, payloads packed with UCL or outside
 * tools, encrypted loose files and PACK files. An item's bytes are compressed and XORed first,
 * then packFile or zqeFile puts the header and sizes around them. Numbers are written in the
 * machine's byte order. Failures of mkdtemp, an outside tool or UCL are thrown as
 * std::runtime_error, so a test stops instead of checking against bad input.
 */
#include "FilesTestSupport.h"

#include <ucl/ucl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "files/PathHash.h"

namespace engine::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zqfiles-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer; the
    // name is final only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

void writeFile(const std::string& path, const Bytes& bytes) {
    // Parents are created here, so tests can name nested paths directly. An existing file is
    // replaced, not appended to.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& text) { writeFile(path, bytesOf(text)); }

Bytes readFile(const std::string& path) {
    // A missing file isn't reported; it reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes xorByOffsetCopy(const Bytes& in) {
    Bytes out(in);
    // The key is the low byte of the offset and so repeats every 256 bytes: offsets 0 and 256 stay
    // unchanged, offset 1 is XORed with 1. A second pass restores the input.
    for (size_t i = 0; i < out.size(); ++i) out[i] ^= static_cast<uint8_t>(i);
    return out;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

Bytes throughTool(const std::string& command, const Bytes& input) {
    TempDir dir;
    writeFile(dir / "in", input);
    if (!run(command + " < " + (dir / "in") + " > " + (dir / "out"))) throw std::runtime_error(command);
    // The bytes are read into the result before the temporary folder is removed at the end of the
    // scope.
    return readFile(dir / "out");
}

Bytes uclCompress(const Bytes& in) {
    if (ucl_init() != UCL_E_OK) throw std::runtime_error("ucl_init");
    // Input that doesn't compress can grow, so the buffer has room to spare: 5020 input bytes get
    // 5020 + 627 + 256 = 5903.
    Bytes out(in.size() + in.size() / 8 + 256);
    // Goes in as the capacity and comes back as the compressed length, to which the buffer is then
    // cut.
    ucl_uint len = static_cast<ucl_uint>(out.size());
    if (ucl_nrv2b_99_compress(in.data(), static_cast<ucl_uint>(in.size()), out.data(), &len, nullptr, 5, nullptr,
                              nullptr) != UCL_E_OK)
        throw std::runtime_error("ucl compress");
    out.resize(len);
    return out;
}

// Does no range check: the caller must have four bytes at that offset.
static void putU32(Bytes& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

// The stored size is passed separately so that a test can write one that disagrees with the
// payload.
Bytes zqeFile(int mode, uint32_t originalSize, const Bytes& payload, uint32_t storedSizeField) {
    Bytes out(12);
    out[0] = 'Z';
    out[1] = 'Q';
    out[2] = 0;
    out[3] = static_cast<uint8_t>(mode);
    putU32(out, 4, originalSize);
    putU32(out, 8, storedSizeField);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes zqeFile(int mode, uint32_t originalSize, const Bytes& payload) {
    return zqeFile(mode, originalSize, payload, static_cast<uint32_t>(payload.size()));
}

// Overwrites the last two words of each entry with this id and leaves its data offset alone; an
// unknown id changes nothing. The CRC-32 in the header keeps its old value.
void patchPackEntry(Bytes& pack, uint32_t id, uint32_t originalSize, uint32_t sizeAndTag) {
    uint32_t count, indexOffset;
    std::memcpy(&count, pack.data() + 4, 4);
    std::memcpy(&indexOffset, pack.data() + 8, 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = pack.data() + indexOffset + i * 16;
        uint32_t entryId;
        std::memcpy(&entryId, entry, 4);
        if (entryId != id) continue;
        putU32(pack, indexOffset + i * 16 + 8, originalSize);
        putU32(pack, indexOffset + i * 16 + 12, sizeAndTag);
    }
}

Bytes packFile(std::vector<PackItem> items) {
    std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.id < b.id; });
    // Reserves the header. Its fields are filled in last, because the index offset is known only
    // once all data is in place.
    Bytes out(32, 0);
    Bytes index;
    for (const PackItem& item : items) {
        Bytes entry(16);
        putU32(entry, 0, item.id);
        // Must be taken before the item's bytes are appended, as the current end of the file is
        // where they will start.
        putU32(entry, 4, static_cast<uint32_t>(out.size()));
        putU32(entry, 8, item.originalSize);
        // Size and tag share one word, so a stored size must stay below 2^28. With tag 0x40000000,
        // 100 stored bytes give 0x40000064.
        putU32(entry, 12, static_cast<uint32_t>(item.stored.size()) | item.tag);
        index.insert(index.end(), entry.begin(), entry.end());
        out.insert(out.end(), item.stored.begin(), item.stored.end());
    }
    const auto indexOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), index.begin(), index.end());
    std::memcpy(out.data(), "PACK", 4);
    putU32(out, 4, static_cast<uint32_t>(items.size()));
    putU32(out, 8, indexOffset);
    putU32(out, 12, 32);
    putU32(out, 16, static_cast<uint32_t>(crc32(0L, index.data(), static_cast<uInt>(index.size()))));
    putU32(out, 20, 1700000000u);
    return out;
}

PackItem plainItem(const std::string& name, const std::string& content) {
    return {HashResPath(name), bytesOf(content), static_cast<uint32_t>(content.size()), 0};
}

// Compresses first and XORs the result; the original size is that of the content before both
// steps.
PackItem xorBrotliItem(const std::string& name, const Bytes& content) {
    return {HashResPath(name), xorByOffsetCopy(throughTool("brotli -c", content)),
            static_cast<uint32_t>(content.size()), 0x40000000u};
}

}  // namespace engine::test
