#pragma once
// The payload decoder shared by encrypted loose files and pack entries.
#include <cstddef>
#include <cstdint>

namespace engine {

enum DecodeMode : int {
    kDecodeXor = 0,          // XOR by offset only; stored size equals original size
    kDecodeNrv2b = 2,
    kDecodeLzma = 4,
    kDecodeNrv2bAlt = 8,     // the same NRV2B stream, kept as its own mode number
    kDecodeXorBrotli = 16,   // XOR by offset, then a Brotli stream
};

// `outputCount` holds the capacity (the original size) on entry and the decoded size on success.
// An unknown mode, a stream that would overrun the capacity or a size mismatch fails.
// Whether a payload of storedSize bytes can decode to originalSize bytes under the mode, checked
// before the output is allocated: XOR keeps the size, and no stream decodes from nothing.
bool decodedSizePossible(int mode, std::size_t storedSize, std::size_t originalSize);

bool CCf_DecodeData(const uint8_t* payload, std::size_t storedSize, uint8_t* output, std::size_t& outputCount,
                    int mode);

}  // namespace engine

namespace engine {
// Largest decoded size taken from a file header: keeps lying headers from sizing huge buffers.
inline constexpr std::size_t kMaxDecodedSize = std::size_t{1} << 30;
}  // namespace engine
