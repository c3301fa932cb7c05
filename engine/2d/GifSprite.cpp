/*
 * Decodes a GIF into one pixel buffer, copies each frame into its cell of a near-square sheet,
 * uploads the sheet as a texture and cuts one sprite frame per cell. The layout is worked out once
 * and serves both the copying and the cutting, so pixels and rectangles agree. The CPU-side
 * buffers are local to the load; afterwards the object holds one reference to the texture and one
 * to each frame, which clear() gives back.
 */
#include "engine/2d/GifSprite.h"

#include <cstring>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/image/LoadRecord.h"
#include "engine/image/gif/GifReader.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr int kUsageGif = 13;

// Frames and sheet share this bound with decoded images: a lying header allocates nothing.
bool fitsInMemory(int count, int width, int height) {
    // Multiplied in 64 bits, since the product can pass the int range; a negative argument would
    // turn into a huge value here, but the sign tests below reject it.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(width) *
                                static_cast<std::uint64_t>(height) * 4;
    return count > 0 && width > 0 && height > 0 && bytes <= Image::kMaxDataBytes;
}

// Resets the reader (freeing the file data) on every way out.
struct ReaderReset {
    karvo_gif::CGifReader& reader;
    ~ReaderReset() { reader.Reset(); }
};

}  // namespace

// Example: 5 frames of 10 x 20 give 3 columns (2 x 2 is less than 5), (5 + 2) / 3 = 2 rows and a
// 30 x 40 sheet; frame 4 lies at column 1, row 1, so at (10, 20).
GifSheetLayout layoutGifSheet(int frameCount, int frameWidth, int frameHeight) {
    GifSheetLayout layout;
    int columns = 1;
    while (static_cast<long long>(columns) * columns < frameCount) ++columns;
    layout.columns = columns;
    layout.rows = (frameCount + columns - 1) / columns;
    layout.width = columns * frameWidth;
    layout.height = layout.rows * frameHeight;
    for (int k = 0; k < frameCount; ++k) {
        layout.frames.emplace_back(static_cast<float>((k % columns) * frameWidth),
                                   static_cast<float>((k / columns) * frameHeight), static_cast<float>(frameWidth),
                                   static_cast<float>(frameHeight));
    }
    return layout;
}

std::unique_ptr<GifSprite> GifSprite::spriteWithGif(const std::string& path) {
    LoadRecord record("GifSprite::spriteWithGif:" + path + "\n");
    auto sprite = std::make_unique<GifSprite>();
    if (!sprite->initWithGif(path)) return nullptr;
    return sprite;
}

GifSprite::~GifSprite() { clear(); }

void GifSprite::clear() {
    for (SpriteFrame* frame : frames_) frame->release();
    frames_.clear();
    if (texture_) texture_->release();
    texture_ = nullptr;
}

bool GifSprite::initWithGif(const std::string& path) {
    karvo_gif::CGifReader reader;
    ReaderReset reset{reader};
    if (reader.LoadFile(path) != karvo_gif::CGifReader::OK || reader.Open() != karvo_gif::CGifReader::OK) return false;
    const int width = reader.GetWidth(), height = reader.GetHeight(), count = reader.GetImageCount();
    const GifSheetLayout layout = layoutGifSheet(count, width, height);
    // The sheet is tested as well as the frames because it can have more cells than there are
    // frames: 5 frames take 6 cells.
    if (!fitsInMemory(count, width, height) ||
        !fitsInMemory(layout.columns * layout.rows, width, height)) {
        logError("ERROR:GifSprite::initWithGif:%s %d frames of %d x %d are too large!", path.c_str(), count, width,
                 height);
        return false;
    }
    const std::size_t framePixels = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> frameBuffer;
    std::vector<std::uint8_t> sheet;
    try {
        frameBuffer.assign(framePixels * count, 0xFF000000u);  // opaque black
        // Cells past the last frame are never copied into, so they stay zero, which is
        // transparent.
        sheet.assign(static_cast<std::size_t>(layout.width) * layout.height * 4, 0);
    } catch (const std::bad_alloc&) {
        logError("ERROR:GifSprite::initWithGif:%s largeImage init failed!", path.c_str());
        return false;
    }
    std::vector<karvo_gif::GifFrame> decoded;
    if (reader.DecodeFrames(decoded, framePixels, frameBuffer.data(), frameBuffer.size()) != 0 ||
        static_cast<int>(decoded.size()) != count)
        return false;

    // The previous sheet is dropped only once decoding has succeeded, so a file that fails before
    // this point leaves the old frames in place; a failure after it leaves the sprite empty.
    clear();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int k = 0; k < count; ++k) {
        const Rect& rect = layout.frames[k];
        const auto* source = reinterpret_cast<const std::uint8_t*>(decoded[k].pixels);
        for (int row = 0; row < height; ++row) {
            // Byte offset of this row in the sheet. With a sheet 30 wide and the frame at (10,
            // 20), row 0 starts at (20 x 30 + 10) x 4 = 2440.
            const std::size_t target =
                ((static_cast<std::size_t>(rect.origin.y) + row) * layout.width + static_cast<std::size_t>(rect.origin.x)) * 4;
            std::memcpy(sheet.data() + target, source + row * rowBytes, rowBytes);
        }
    }
    auto* image = new Image();
    if (!image->initWithRawData(sheet.data(), sheet.size(), layout.width, layout.height, 32, false)) {
        logError("ERROR:GifSprite::initWithGif:%s largeImage init failed!", path.c_str());
        image->release();
        return false;
    }
    auto* texture = new Texture2D();
    const bool uploaded = texture->initWithImage(image, PixelFormat::RGBA8888, false);
    image->release();
    if (!uploaded) {
        logError("ERROR:GifSprite::initWithGif:%s largeTexture init failed!", path.c_str());
        texture->release();
        return false;
    }
    texture->setUsageType(kUsageGif, true);
    // The reference from new passes to the member, so there is no extra retain.
    texture_ = texture;
    for (const Rect& rect : layout.frames) {
        SpriteFrame* frame = SpriteFrame::create(texture, rect, false, Vec2(), rect.size);
        // This reference is the one clear() releases.
        frame->retain();
        frames_.push_back(frame);
    }
    return true;
}

}  // namespace engine
