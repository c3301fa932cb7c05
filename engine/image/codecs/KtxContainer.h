#pragma once
// KTX 1 containers: a 64-byte header, key/value data, then per mip level a
// 4-byte image size and the image, padded to 4 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

constexpr size_t kKtxHeaderSize = 64;

struct KtxHeader {
    uint32_t glType, glTypeSize, glFormat, glInternalFormat;
    uint32_t width, height, depth, arrayElements, faces, levels, keyValueBytes;
    bool isCompressed() const { return glType == 0 || glFormat == 0; }
};

struct KtxLevel {
    size_t offset;  // into the container
    size_t size;
};

// True when the first 64 bytes are a KTX 1 header a reader would accept.
bool ktxHeaderIsValid(const uint8_t* data, size_t dataLen);
// True for a valid header of an ATC picture (the ATITC loader's).
bool ktxHeaderIsAtitc(const uint8_t* data, size_t dataLen);
// Reads a header that ktxHeaderIsValid accepted (either byte order).
KtxHeader readKtxHeader(const uint8_t* data);
// Locates the levels of a single-face, non-array picture; at most maxLevels.
// False with the reason in error when a size or offset lies outside the data.
bool readKtxLevels(const uint8_t* data, size_t dataLen, const KtxHeader& header, size_t maxLevels,
                   std::vector<KtxLevel>& levels, std::string& error);

}  // namespace engine
