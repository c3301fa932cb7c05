/*
 * Tells GIF blocks apart by their leading bytes, measures them and steps from one image block to
 * the next. GifBlockType classifies, GifBlockSize adds the fixed head and the sub-block chain for
 * that type, and the image functions advance by those sizes. No state is kept between calls, so a
 * walk can start at any block boundary.
 */
#include "engine/image/gif/GifBlocks.h"

namespace karvo_gif {

namespace {

// A fixed-size head followed by sub-blocks; 0 when either does not fit.
long sizeWithSubBlocks(const uint8_t* position, const uint8_t* end, long head) {
    // The head has to fit before the chain is measured, so the start of the chain never lies past
    // end. A complete chain has at least its terminator, which leaves 0 free to mean failure.
    if (end - position < head) return 0;
    const long subBlocks = GifSubBlocksSize(position + head, end);
    return subBlocks > 0 ? head + subBlocks : 0;
}

}  // namespace

int GifBlockType(const uint8_t* position, const uint8_t* end) {
    if (!position || position >= end) return GIF_BLOCK_INVALID;
    switch (position[0]) {
        case 0x21:
            // An extension is identified by its second byte, so a lone 0x21 at the end is invalid.
            if (end - position < 2) return GIF_BLOCK_INVALID;
            switch (position[1]) {
                case 0x01: return GIF_BLOCK_PLAIN_TEXT;
                case 0xF9: return GIF_BLOCK_GRAPHIC_CONTROL;
                case 0xFE: return GIF_BLOCK_COMMENT;
                case 0xFF: return GIF_BLOCK_APPLICATION;
                default: return GIF_BLOCK_INVALID;
            }
        case 0x2C: return GIF_BLOCK_IMAGE;
        case 0x3B: return GIF_BLOCK_TRAILER;
        default: return GIF_BLOCK_INVALID;
    }
}

long GifSubBlocksSize(const uint8_t* position, const uint8_t* end) {
    long size = 0;
    while (position < end) {
        const long length = *position;
        size += length + 1;
        if (length == 0) return size;
        // The count byte and its data must both fit. The bytes 3, a, b, c, 0 give 4 + 1 = 5;
        // without the final 0 the loop reaches end and the result is 0.
        if (end - position <= length) return 0;
        position += length + 1;
    }
    return 0;
}

long GifLocalTableSize(const uint8_t* imageBlock) {
    const uint8_t packed = imageBlock[9];
    // The low three bits n stand for 2^(n+1) colours of three bytes: n = 1 gives 3 << 2 = 12
    // bytes, n = 7 gives 768.
    return packed & 0x80 ? 3L << ((packed & 7) + 1) : 0;
}

long GifBlockSize(const uint8_t* position, const uint8_t* end) {
    switch (GifBlockType(position, end)) {
        case GIF_BLOCK_APPLICATION: return sizeWithSubBlocks(position, end, 14);
        case GIF_BLOCK_COMMENT: return sizeWithSubBlocks(position, end, 2);
        case GIF_BLOCK_GRAPHIC_CONTROL: return end - position >= 8 ? 8 : 0;
        case GIF_BLOCK_PLAIN_TEXT: return sizeWithSubBlocks(position, end, 15);
        case GIF_BLOCK_IMAGE:
            // The table size is read from byte 9, so the ten descriptor bytes are checked first.
            // The extra 1 in the head is the code size byte before the sub-blocks.
            if (end - position < 10) return 0;
            return sizeWithSubBlocks(position, end, 10 + GifLocalTableSize(position) + 1);
        case GIF_BLOCK_TRAILER: return 1;
        default: return -1;
    }
}

// The block at position itself is skipped, even when it is an image.
const uint8_t* GifNextImageBlock(const uint8_t* position, const uint8_t* end) {
    const int type = GifBlockType(position, end);
    if (type == GIF_BLOCK_INVALID || type == GIF_BLOCK_TRAILER) return nullptr;
    while (true) {
        const long size = GifBlockSize(position, end);
        // A block that ends exactly at end has no successor, so it stops the walk just as a broken
        // one does. Sizes of 0 or less must stop it too, or position would not advance.
        if (size <= 0 || size >= end - position) return nullptr;
        position += size;
        switch (GifBlockType(position, end)) {
            case GIF_BLOCK_IMAGE: return position;
            case GIF_BLOCK_INVALID:
            case GIF_BLOCK_TRAILER: return nullptr;
            default: break;
        }
    }
}

int GifCountImageBlocks(const uint8_t* position, const uint8_t* end) {
    // The first block is tested separately because GifNextImageBlock looks only behind it. An
    // image counts by its type byte, before its size is checked.
    int count = GifBlockType(position, end) == GIF_BLOCK_IMAGE ? 1 : 0;
    for (const uint8_t* block = GifNextImageBlock(position, end); block;
         block = GifNextImageBlock(block, end))
        ++count;
    return count;
}

}  // namespace karvo_gif
