/*
 * Reads a GIF held in memory and composes its frames into full-screen RGBA pictures. LoadData or
 * LoadFile must come first, then Open, which finds the screen, the global table and the first
 * block, and then DecodeFrames. That calls DecodeNextFrame once per image, and each canvas is
 * built on earlier ones, so frames can only be decoded in order. Screen, tables and image
 * descriptors are pointers into _data, which must not change while they are in use.
 */
#include "engine/image/gif/GifReader.h"

#include <algorithm>
#include <cstring>

#include "engine/image/LoadRecord.h"
#include "engine/image/gif/GifBlocks.h"
#include "files/FileUtils.h"

namespace karvo_gif {

namespace {

constexpr size_t kHeaderSize = 6, kScreenSize = 7;
constexpr int kMinDisplayTime = 50;
constexpr size_t kLiveCanvases = 3;

int u16(const uint8_t* p) { return p[0] | p[1] << 8; }

}  // namespace

int CGifReader::LoadFile(const std::string& path) {
    engine::LoadRecord record("CGifReader::LoadFile: load file:" + path + "\n");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::Data data = files ? files->getDataFromFile(path) : engine::Data();
    return LoadData(data.getBytes(), data.getSize());
}

int CGifReader::LoadData(const uint8_t* data, size_t size) {
    Reset();
    if (!data || size == 0) return NO_DATA;
    // The bytes are copied, so the caller may release its own after the call.
    _data.assign(data, data + size);
    return OK;
}

// Drops the pointers into _data together with the data itself, so that none is left dangling.
void CGifReader::Reset() {
    _data.clear();
    _data.shrink_to_fit();
    _position = 0;
    _screen = _globalTable = nullptr;
    _globalTableBytes = 0;
    _backgroundIndex = -1;
    _imageCount = 0;
    _palettes.clear();
}

int CGifReader::GetWidth() const { return _screen ? u16(_screen) : 0; }
int CGifReader::GetHeight() const { return _screen ? u16(_screen + 2) : 0; }

// Moves _position past the header, screen and global table, where DecodeFrames starts. A further
// Open needs a new load first, because the signature is looked for at _position.
int CGifReader::Open() {
    if (_data.size() < _position + kHeaderSize) return NOT_GIF;
    const uint8_t* header = _data.data() + _position;
    if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return NOT_GIF;
    _position += kHeaderSize;
    if (_data.size() - _position < kScreenSize) return BAD_SCREEN;
    _screen = _data.data() + _position;
    _position += kScreenSize;
    const uint8_t packed = _screen[4];
    if (packed & 0x80) {
        const int entries = 1 << ((packed & 7) + 1);
        _globalTableBytes = 3 * entries;
        if (_data.size() - _position < static_cast<size_t>(_globalTableBytes)) return BAD_SCREEN;
        _globalTable = _data.data() + _position;
        _position += _globalTableBytes;
        _backgroundIndex = _screen[5];
        // With a global table the background index must name one of its entries. Without one it is
        // -1, meaning none.
        if (_backgroundIndex >= entries) return BAD_SCREEN;
    } else {
        _backgroundIndex = -1;
    }
    _imageCount = GifCountImageBlocks(_data.data() + _position, _data.data() + _data.size());
    return _imageCount > 0 ? OK : NO_IMAGE;
}

// Finds the next image, decodes it and adds a finished canvas to canvases; on -1 no canvas is
// added. *next is set once the image block is known to fit, before its pixels are decoded.
int CGifReader::DecodeNextFrame(Canvases& canvases, const uint8_t* end, const uint8_t* cursor,
                                const uint8_t** next) {
    if (!cursor || !next || cursor >= end) return -1;
    *next = nullptr;
    int delay = 0, disposal = 0, transparent = -1;
    int type = GifBlockType(cursor, end);
    bool control = false;
    while (type != GIF_BLOCK_IMAGE) {
        if (type == GIF_BLOCK_INVALID || type == GIF_BLOCK_TRAILER) return -1;
        const long size = GifBlockSize(cursor, end);
        if (size <= 0) return -1;
        // Of several control blocks before an image, the first one counts. A packed byte of 0x09
        // gives disposal 2 and, by its low bit, a valid transparent index. The size check above
        // ensures that all eight bytes are there.
        if (type == GIF_BLOCK_GRAPHIC_CONTROL && !control) {
            control = true;
            const uint8_t packed = cursor[3];
            disposal = packed >> 2 & 7;
            delay = u16(cursor + 4);
            if (packed & 1) transparent = cursor[6];
        }
        cursor += size;
        type = GifBlockType(cursor, end);
    }
    const long blockSize = GifBlockSize(cursor, end);
    if (blockSize <= 0) return -1;
    *next = cursor + blockSize;

    // The frame's palette: its local table, else the global one.
    const long localBytes = GifLocalTableSize(cursor);
    const uint8_t* table = localBytes > 0 ? cursor + 10 : _globalTable;
    const long tableBytes = localBytes > 0 ? localBytes : _globalTableBytes;
    // Frames sharing the global table still get separate entries, because the transparent index
    // belongs to the frame. Bitmaps keep the address of the entry, so it must stay in place while
    // they live. With neither table the count is 0 and DecodeImage fails.
    _palettes.push_back({table, static_cast<int>(tableBytes / 3), transparent});
    CGifMemBitmap256 image;
    if (!image.DecodeImage(&_palettes.back(), cursor, blockSize, _backgroundIndex)) return -1;

    auto canvas = std::make_unique<CGifMemBitmap256>();
    if (!canvas->CopyFormat(GetWidth(), GetHeight(), image)) return -1;
    // Set after CopyFormat, which clears these fields.
    canvas->delay = delay;
    canvas->disposal = disposal;
    canvas->imageDescriptor = cursor;
    // Without a transparent index or a global table, _backgroundIndex is -1 and the fill becomes
    // 255.
    const uint8_t fill = static_cast<uint8_t>(transparent != -1 ? transparent : _backgroundIndex & 0xFF);
    canvas->FillRect(0, 0, canvas->GetWidth(), canvas->GetHeight(), fill);
    if (!canvases.empty() && canvases.back()) {
        const CGifMemBitmap256& previous = *canvases.back();
        const CGifMemBitmap256* source = &previous;
        // Disposal 3 undoes the previous frame, so this one starts from the canvas before it. If
        // frame 2 has disposal 3, frame 3 builds on canvas 1. When there is no earlier canvas, the
        // previous one is used.
        if (previous.disposal == 3 && canvases.size() >= 2 && canvases[canvases.size() - 2])
            source = canvases[canvases.size() - 2].get();
        canvas->Paste(0, 0, canvas->GetWidth(), canvas->GetHeight(), *source);
        // Pasted pixels keep their old palettes, whose transparent indices are honoured only while
        // this flag is set.
        canvas->SetHasTransparency(source->HasTransparency() || canvas->HasTransparency());
        // Disposal 2 erases just the rectangle the previous image covered, read from its
        // descriptor as left, top, width and height. This must happen after the old canvas is
        // pasted and before the new image is drawn.
        if (previous.disposal == 2) {
            const uint8_t* d = previous.imageDescriptor;
            canvas->FillRect(u16(d + 1), u16(d + 3), u16(d + 5), u16(d + 7), fill);
        }
    }
    canvas->Paste(u16(cursor + 1), u16(cursor + 3), u16(cursor + 5), u16(cursor + 7), image);
    canvases.push_back(std::move(canvas));
    return 0;
}

int CGifReader::DecodeFrames(std::vector<GifFrame>& frames, size_t pixelsPerFrame, uint32_t* buffer,
                             size_t bufferLength) {
    if (_imageCount < 1 || !buffer) return NO_IMAGE;
    const uint8_t* end = _data.data() + _data.size();
    const uint8_t* cursor = _data.data() + _position;
    Canvases canvases;
    const size_t before = frames.size();
    for (int k = 0; k < _imageCount && cursor; ++k) {
        // Stops before a frame that would not fit completely in the buffer. The product is made in
        // 64 bits.
        if (static_cast<uint64_t>(k + 1) * pixelsPerFrame > bufferLength) break;
        const uint8_t* next = nullptr;
        // A damaged frame ends the loop but keeps the frames before it, and the result is still OK
        // if there was at least one.
        if (DecodeNextFrame(canvases, end, cursor, &next) != 0) break;
        cursor = next;
        const CGifMemBitmap256& canvas = *canvases.back();
        uint32_t* pixels = buffer + static_cast<size_t>(k) * pixelsPerFrame;
        // Clears the whole slot, since ToRGBA writes no more pixels than the canvas has.
        std::fill_n(pixels, pixelsPerFrame, 0u);
        bool transparent = false;
        canvas.ToRGBA(reinterpret_cast<uint8_t*>(pixels), pixelsPerFrame, transparent);
        // Hundredths of a second become milliseconds with a lower limit: a delay of 3 gives 50,
        // not 30, and 10 gives 100. The frame points into buffer, so buffer must outlive it.
        frames.push_back({std::max(canvas.delay * 10, kMinDisplayTime), transparent, pixels});
        // Frees the canvas that has just become the fourth from the end; the next frame looks back
        // at two at most. The empty slot stays, so positions counted from the end remain right.
        if (canvases.size() > kLiveCanvases) canvases[canvases.size() - kLiveCanvases - 1].reset();
    }
    return frames.size() > before ? OK : NO_IMAGE;
}

}  // namespace karvo_gif
