#pragma once
// In-memory front ends over libbrotli's stream coder.
#include <cstddef>
#include <cstdint>

namespace engine {

// Compresses the whole input as one stream. `output` needs room for the compressed size plus
// one byte; `outputCapacity` bounds it. A zero byte is written behind the stream.
bool BrotliCompressBuffer(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t outputCapacity,
                          std::size_t& outSize, int quality);
// Decodes one stream; succeeds only when it yields exactly `expectedSize` bytes.
bool BrotliDecompressBuffer(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t expectedSize);

}  // namespace engine
