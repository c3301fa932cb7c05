#pragma once
// Walking the blocks of a GIF data stream. Every function stays inside
// [position, end) and reports a block that does not fit as invalid.
#include <cstddef>
#include <cstdint>

namespace karvo_gif {

enum GifBlock {
    GIF_BLOCK_INVALID = 0,
    GIF_BLOCK_APPLICATION = 1,
    GIF_BLOCK_COMMENT = 2,
    GIF_BLOCK_GRAPHIC_CONTROL = 3,
    GIF_BLOCK_PLAIN_TEXT = 4,
    GIF_BLOCK_IMAGE = 5,
    GIF_BLOCK_TRAILER = 6,
};

int GifBlockType(const uint8_t* position, const uint8_t* end);
// The block's size from its first byte; 0 or less when it is invalid or
// does not fit before end.
long GifBlockSize(const uint8_t* position, const uint8_t* end);
// The sub-blocks up to and including the zero-length terminator; 0 when the
// chain runs past end.
long GifSubBlocksSize(const uint8_t* position, const uint8_t* end);
// Bytes of the local colour table of an image block of at least 10 bytes.
long GifLocalTableSize(const uint8_t* imageBlock);
const uint8_t* GifNextImageBlock(const uint8_t* position, const uint8_t* end);
int GifCountImageBlocks(const uint8_t* position, const uint8_t* end);

}  // namespace karvo_gif
