#pragma once
// The LZW stream of one GIF image: sub-block input, pixel sink, decoder.
#include <cstddef>
#include <cstdint>

namespace karvo_gif {

class CGifMemBitmap256;

// Reads the bytes of the data sub-blocks of one image block.
class CGifInput {
public:
    CGifInput(const uint8_t* begin, const uint8_t* end) : _cursor(begin), _end(end) {}
    // False at the zero-length terminator or the end of the block.
    bool ReadByte(uint8_t& out);

private:
    const uint8_t* _cursor;
    const uint8_t* _end;
    unsigned _leftInSubBlock = 0;
    bool _finished = false;
};

// Writes decoded indices into a bitmap, in row order or the four-pass
// interlaced order.
class CGifOutput {
public:
    CGifOutput(CGifMemBitmap256& bitmap, bool interlaced);
    // False when a non-interlaced image receives more indices than pixels.
    bool PutIndex(uint8_t index);

private:
    CGifMemBitmap256& _bitmap;
    bool _interlaced;
    int _pass = 1;
    int _row = 0;
    int _column = 0;
    size_t _written = 0;
};

// Decodes until the end code. False when the data ends first, a code lies
// beyond the next free table entry, or the sink refuses a pixel.
bool GifLzwDecode(CGifInput& input, CGifOutput& output, int minCodeSize);

}  // namespace karvo_gif
