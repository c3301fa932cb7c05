#pragma once
// Software decoders of the S3TC (DXT1/3/5) and ATITC block formats to
// RGBA8888, tightly packed. False when the blocks are shorter than the picture.
#include <cstddef>
#include <cstdint>

namespace engine {

enum class S3tcKind { DXT1, DXT3, DXT5 };
enum class AtcKind { RGB, ExplicitAlpha, InterpolatedAlpha };

// Bytes per 4 x 4 block of each kind.
unsigned s3tcBlockBytes(S3tcKind kind);
unsigned atcBlockBytes(AtcKind kind);

bool s3tcDecode(const uint8_t* blocks, size_t blocksLen, S3tcKind kind, uint32_t width, uint32_t height,
                uint8_t* rgbaOut);
bool atcDecode(const uint8_t* blocks, size_t blocksLen, AtcKind kind, uint32_t width, uint32_t height,
               uint8_t* rgbaOut);

}  // namespace engine
