#pragma once
// Pack and payload fixtures shared by the file benchmarks, built once in a temporary folder.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::bench {

using Bytes = std::vector<uint8_t>;

// The folder (ends with '/'), removed at exit.
const std::string& benchFolder();
void writeBytes(const std::string& path, const Bytes& bytes);
struct PackEntrySpec {
    uint32_t id;
    Bytes stored;
    uint32_t originalSize;
    uint32_t tag;
};
Bytes buildPack(std::vector<PackEntrySpec> entries);
// Text-like content that compresses as resources do.
Bytes resourceLikeBytes(size_t size);
Bytes runTool(const std::string& command, const Bytes& input);

}  // namespace engine::bench
