#pragma once
// Fixtures for the file tests: temporary folders, packs and loose files built from the format
// tables, and the outside command-line tools (brotli, xz, zip).
#include <cstdint>
#include <string>
#include <vector>

namespace engine::test {

using Bytes = std::vector<uint8_t>;

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }  // ends with '/'
    std::string operator/(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

void writeFile(const std::string& path, const Bytes& bytes);
void writeText(const std::string& path, const std::string& text);
Bytes readFile(const std::string& path);
Bytes bytesOf(const std::string& text);
Bytes xorByOffsetCopy(const Bytes& in);
// Runs a shell command line made only of test-controlled text; true on exit status 0.
bool run(const std::string& command);
// Pipes `input` through an outside tool ("brotli -c", "xz --format=raw ...").
Bytes throughTool(const std::string& command, const Bytes& input);
Bytes uclCompress(const Bytes& in);

// An encrypted loose file: "ZQ", 0, mode, original size, stored size, payload.
Bytes zqeFile(int mode, uint32_t originalSize, const Bytes& payload, uint32_t storedSizeField);
Bytes zqeFile(int mode, uint32_t originalSize, const Bytes& payload);

// Rewrites the index entry of `id` in a pack file's bytes.
void patchPackEntry(Bytes& pack, uint32_t id, uint32_t originalSize, uint32_t sizeAndTag);

struct PackItem {
    uint32_t id;
    Bytes stored;
    uint32_t originalSize;
    uint32_t tag;  // bits 28-31 of the size word
};
// A "PACK" file: header, data, index sorted by id (CRC-32 over the index).
Bytes packFile(std::vector<PackItem> items);
PackItem plainItem(const std::string& name, const std::string& content);
PackItem xorBrotliItem(const std::string& name, const Bytes& content);

}  // namespace engine::test
