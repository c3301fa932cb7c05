/*
 * Unpacks the LZW data of one image. CGifInput joins the sub-blocks into a plain run of bytes,
 * CodeReader cuts codes of growing width from it, GifLzwDecode expands each code into a string of
 * indices, and CGifOutput places them in the bitmap. Input and output keep their positions between
 * calls, so a fresh pair is needed for each image.
 */
#include "engine/image/gif/GifLzw.h"

#include "engine/image/gif/GifBitmap.h"

namespace karvo_gif {

namespace {

constexpr int kMaxCodeSize = 12;
constexpr int kTableSize = 1 << kMaxCodeSize;

// Each entry is a string stored as the code of its beginning plus its last index. The first index
// and the length are kept as well, so they need no walk along the prefixes.
struct LzwTable {
    uint16_t prefix[kTableSize];
    uint8_t suffix[kTableSize];
    uint8_t first[kTableSize];
    uint16_t length[kTableSize];
};

// Takes codes from the low bits upwards. With size 3 the byte 0x4C gives 4 and then 1. Fewer than
// 12 bits remain when a byte is added, so the buffer holds at most 19 of its 32 bits.
class CodeReader {
public:
    explicit CodeReader(CGifInput& input) : _input(input) {}
    bool Read(int size, int& code) {
        while (_bits < size) {
            uint8_t byte;
            if (!_input.ReadByte(byte)) return false;
            _buffer |= static_cast<uint32_t>(byte) << _bits;
            _bits += 8;
        }
        code = static_cast<int>(_buffer & ((1u << size) - 1));
        _buffer >>= size;
        _bits -= size;
        return true;
    }

private:
    CGifInput& _input;
    uint32_t _buffer = 0;
    int _bits = 0;
};

}  // namespace

bool CGifInput::ReadByte(uint8_t& out) {
    if (_finished) return false;
    // Moves on to the next sub-block when the current one is used up. The end is remembered in
    // _finished, so later reads fail too.
    while (_leftInSubBlock == 0) {
        if (_cursor >= _end || *_cursor == 0) {
            _finished = true;
            return false;
        }
        _leftInSubBlock = *_cursor++;
    }
    if (_cursor >= _end) {
        _finished = true;
        return false;
    }
    out = *_cursor++;
    --_leftInSubBlock;
    return true;
}

CGifOutput::CGifOutput(CGifMemBitmap256& bitmap, bool interlaced)
    : _bitmap(bitmap), _interlaced(interlaced) {}

bool CGifOutput::PutIndex(uint8_t index) {
    const int width = _bitmap.GetWidth(), height = _bitmap.GetHeight();
    if (!_interlaced) {
        if (_written >= _bitmap.GetPixelCount()) return false;
        _bitmap.GetPixels()[_written++] = index;
        return true;
    }
    // Rows beyond the fourth pass are dropped without an error, so extra indices in an interlaced
    // image do not stop the decoder.
    if (_pass <= 4 && _row < height) _bitmap.GetPixels()[_bitmap.GetPixelOffset(_column, _row)] = index;
    if (++_column < width) return true;
    _column = 0;
    _row += _pass <= 2 ? 8 : _pass == 3 ? 4 : 2;
    // The passes start at rows 0, 4, 2 and 1. A low image can have passes without rows, so this is
    // a loop: at height 3, row 0 is followed by row 2 of pass 3 and then row 1 of pass 4.
    while (_pass <= 4 && _row >= height) {
        ++_pass;
        _row = _pass <= 4 ? 16 >> _pass : 0;
    }
    return true;
}

bool GifLzwDecode(CGifInput& input, CGifOutput& output, int minCodeSize) {
    // The first codes are one bit wider than minCodeSize, so 11 is the largest value that stays
    // within 12 bits.
    if (minCodeSize < 1 || minCodeSize >= kMaxCodeSize) return false;
    // The table is reused by later calls on the same thread. Old entries do no harm, because codes
    // at or above nextFree are not looked up.
    static thread_local LzwTable table;
    const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
    for (int i = 0; i < clearCode; ++i) {
        table.prefix[i] = 0;
        table.suffix[i] = table.first[i] = static_cast<uint8_t>(i);
        table.length[i] = 1;
    }
    int codeSize = minCodeSize + 1, nextFree = clearCode + 2, previous = -1;
    uint8_t stack[kTableSize];
    CodeReader reader(input);
    auto emit = [&](int code, int extra) {
        // The string of code, then the extra index when it is not -1.
        const int length = table.length[code];
        int at = length;
        // The prefix chain runs from the last index to the first, so the string is filled from its
        // end and then written forwards.
        for (int c = code; at > 0; c = table.prefix[c]) stack[--at] = table.suffix[c];
        for (int i = 0; i < length; ++i)
            if (!output.PutIndex(stack[i])) return false;
        return extra < 0 || output.PutIndex(static_cast<uint8_t>(extra));
    };
    while (true) {
        int code;
        if (!reader.Read(codeSize, code)) return false;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode) return true;
        if (previous < 0) {
            // The first code after a clear has no predecessor to extend, so it must be a single
            // index.
            if (code >= clearCode) return false;
            if (!emit(code, -1)) return false;
            previous = code;
            continue;
        }
        // A code equal to nextFree names the entry about to be made: the previous string plus its
        // own first index. With minCodeSize 2, the codes 4, 1, 6 clear the table, write 1, then
        // write 1, 1 and store that as entry 6.
        if (code > nextFree || (code == nextFree && nextFree >= kTableSize)) return false;
        const bool known = code < nextFree;
        const uint8_t first = known ? table.first[code] : table.first[previous];
        if (!emit(known ? code : previous, known ? -1 : first)) return false;
        if (nextFree < kTableSize) {
            table.prefix[nextFree] = static_cast<uint16_t>(previous);
            table.suffix[nextFree] = first;
            table.first[nextFree] = table.first[previous];
            table.length[nextFree] = static_cast<uint16_t>(table.length[previous] + 1);
            ++nextFree;
            // The width grows as soon as the next free code needs it: after entry 7 is stored,
            // codes are read with 4 bits. At 4096 entries both width and table stay fixed until a
            // clear code.
            if (nextFree == 1 << codeSize && codeSize < kMaxCodeSize) ++codeSize;
        }
        previous = code;
    }
}

}  // namespace karvo_gif
