#pragma once
// Software ETC1, ETC2 and EAC-alpha decoders (OES_compressed_ETC1_RGB8_texture
// and the ETC2 formats of OpenGL ES 3.0): 8-byte blocks of 4 x 4 pixels, read
// big-endian, in row-major block order over the size rounded up to 4.
#include <cstddef>
#include <cstdint>

namespace engine {

// ETC1 to RGB888 (pixelSize 3) or little-endian RGB565 (pixelSize 2), exactly
// width x height pixels at the given stride. -1 for another pixel size or
// blocks shorter than the picture.
int etc1_decode_image(const uint8_t* blocks, size_t blocksLen, uint8_t* out, uint32_t width, uint32_t height,
                      uint32_t pixelSize, uint32_t stride);

// ETC2 RGB (0x9274) to RGB888, ETC2 RGBA (0x9278) and RGB A1 (0x9276) to
// RGBA8888, tightly packed; ETC1 (0x8D64) to RGB888. False for another format
// or short blocks.
bool etc2DecodeImage(const uint8_t* blocks, size_t blocksLen, uint32_t glInternalFormat, uint32_t width,
                     uint32_t height, uint8_t* out);

// Whether etc2DecodeImage knows the format, and its output bytes per pixel.
bool etc2CanDecode(uint32_t glInternalFormat);
unsigned etc2DecodedPixelSize(uint32_t glInternalFormat);

}  // namespace engine
