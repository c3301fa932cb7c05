// GIF decoding: the screen, every frame's blocks and LZW data, composed into frames as the GIF
// sprite does (pictures above a few million pixels are refused there too).
#include <vector>

#include "engine/image/gif/GifReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    karvo_gif::CGifReader reader;
    if (reader.LoadData(data, size) == karvo_gif::CGifReader::OK && reader.Open() == karvo_gif::CGifReader::OK) {
        const uint64_t framePixels = uint64_t(reader.GetWidth()) * uint64_t(reader.GetHeight());
        const uint64_t count = reader.GetImageCount() > 0 ? uint64_t(reader.GetImageCount()) : 0;
        if (framePixels > 0 && framePixels * count <= (uint64_t{1} << 22)) {
            std::vector<uint32_t> buffer(framePixels * count, 0xFF000000u);
            std::vector<karvo_gif::GifFrame> frames;
            reader.DecodeFrames(frames, framePixels, buffer.data(), buffer.size());
        }
    }
    reader.Reset();
    return 0;
}
