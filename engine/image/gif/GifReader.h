#pragma once
// Reads a GIF file (87a or 89a) into fully composed frames of the logical
// screen's size, as 32-bit RGBA pixels with their display times.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/gif/GifBitmap.h"

namespace karvo_gif {

struct GifFrame {
    int displayTime;  // milliseconds
    int hasTransparentPixels;
    uint32_t* pixels;  // into the caller's buffer
};

class CGifReader {
public:
    enum Status { OK = 0, NO_DATA = -1, NOT_GIF = -5, BAD_SCREEN = -6, NO_IMAGE = -8 };

    int LoadFile(const std::string& path);
    // Loads from memory (the file's bytes), as LoadFile does once it has read them.
    int LoadData(const uint8_t* data, size_t size);
    int Open();
    // Composes up to GetImageCount frames of pixelsPerFrame pixels each into
    // buffer (bufferLength pixels); frames that do not fit are not decoded.
    int DecodeFrames(std::vector<GifFrame>& frames, size_t pixelsPerFrame, uint32_t* buffer,
                     size_t bufferLength);
    // Frees the file data.
    void Reset();

    int GetWidth() const;
    int GetHeight() const;
    int GetImageCount() const { return _imageCount; }

private:
    using Canvases = std::vector<std::unique_ptr<CGifMemBitmap256>>;
    int DecodeNextFrame(Canvases& canvases, const uint8_t* end, const uint8_t* cursor, const uint8_t** next);

    std::vector<uint8_t> _data;
    size_t _position = 0;
    const uint8_t* _screen = nullptr;
    const uint8_t* _globalTable = nullptr;
    int _globalTableBytes = 0;
    int _backgroundIndex = -1;
    int _imageCount = 0;
    // One palette per decoded frame; canvases point into it.
    std::deque<GifPalette> _palettes;
};

}  // namespace karvo_gif
