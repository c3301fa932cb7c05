#pragma once
// PKM headers: 16 bytes, "PKM ", version "10" (ETC1) or "20" (ETC2), then
// big-endian format, encoded width and height, picture width and height.
#include <cstddef>
#include <cstdint>

namespace engine {

constexpr size_t kPkmHeaderSize = 16;

bool etc1PkmIsValid(const uint8_t* data, size_t dataLen);
// Logs why a "PKM 20" header is refused.
bool etc2PkmIsValid(const uint8_t* data, size_t dataLen);

struct PkmHeader {
    unsigned format, encodedWidth, encodedHeight, width, height;
};
// Reads the numbers of a header that is at least 16 bytes long.
PkmHeader readPkmHeader(const uint8_t* data);

}  // namespace engine
