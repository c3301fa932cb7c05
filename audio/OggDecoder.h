#pragma once
// Ogg Vorbis held in memory, decoded to 16-bit PCM through libvorbisfile.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

// Decoded sound as it is read: pieces of bytes, joined into one block before the upload.
struct PcmBlock {
    std::uint8_t channels = 1;
    std::uint8_t bitsPerSample = 16;
    std::uint32_t sampleRate = 8000;
    std::uint32_t totalSize = 0;
    std::vector<std::uint8_t> joined;
    std::vector<std::vector<std::uint8_t>> pieces;
};

// Joins the pieces in order into `joined` and empties the list; -1 when memory runs out.
int joinPcmPieces(PcmBlock& block);

// The decoder's data source; the bytes stay with their owner.
struct MemoryReader {
    std::size_t length = 0;
    const std::uint8_t* bytes = nullptr;
    std::int64_t position = 0;
};

class OggAnalyzer {
public:
    static constexpr int kOpenFailed = -4;
    // 0, or kOpenFailed when the bytes are not an Ogg Vorbis stream.
    static int decode(MemoryReader& reader, PcmBlock& block);
    static int decode(const std::uint8_t* bytes, std::size_t length, PcmBlock& block);
};

}  // namespace sound
