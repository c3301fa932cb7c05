// The frames of a palette-image configuration packed into one sheet 1024 pixels wide, in rows
// in configuration order, one sprite frame per frame record.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "palimage/IgsAdvanceConfig.h"
#include "palimage/ImagesRes.h"

namespace engine {

namespace {

constexpr int kSheetWidth = 1024;

// Shelf packing: rows fill from the left; a frame that does not fit starts a new row.
struct Shelf {
    // x is the next free column of the open row, y the row's top and rowHeight its tallest frame
    // so far. Frames of 600x40, 500x30 and 500x60 go to (0,0), (0,40) and (500,40): 600 + 500
    // passes 1024, so the second opens a new row, and height() ends at 40 + 60 = 100.
    int x = 0, y = 0, rowHeight = 0;
    // Where a frame of that size goes.
    void place(int width, int height, int& atX, int& atY) {
        if (x + width > kSheetWidth) y += rowHeight, rowHeight = 0, x = 0;
        atX = x, atY = y;
        x += width;
        rowHeight = std::max(rowHeight, height);
    }
    int height() const { return y + rowHeight; }
};

// The resource that holds the frame: the only one, else the first that contains it.
CImagesRes* holderOf(const IgsImageList& list, const CImageFrame* frame) {
    // The list must not be empty, since front() is called on it; a lone resource is returned
    // without a check that it holds the frame.
    if (list.images.size() < 2) return list.images.front();
    for (CImagesRes* res : list.images)
        if (res->ContainsFrame(frame)) return res;
    return nullptr;
}

struct ReleaseImage {
    void operator()(Image* image) const { image->release(); }
};
using ImageHandle = std::unique_ptr<Image, ReleaseImage>;

struct Decoded {
    // Points into the configuration, so the animations' frame lists must not change between the
    // two passes.
    const std::string* name;
    ImageHandle image;  // null: skipped
};

}  // namespace

// Decodes the frames and lays them out to learn the sheet's height, then copies the pixels into
// one buffer and registers the sprite frames. Both passes call Shelf::place in the same order with
// the same sizes, so the positions are worked out twice rather than stored.
void addSpriteFramesWithIgs(SpriteFrameCache& cache, AdvanceSpriteConfigData& config, int maxHeight) {
    auto* container = dynamic_cast<IgsImageContainer*>(config.container.get());
    if (!container) {
        logError("ERROR:addSpriteFramesWithIgs do not has container");
        return;
    }
    const std::string& sheetName = config.plistPath;
    // Past this line the list is known to hold an image, which front() below and holderOf rely on.
    if (cache.isSpriteFramesWithFileLoaded(sheetName) || container->images.images.empty()) return;
    // The first image settles the pixel form for the whole sheet: with a palette it is two bytes,
    // index and alpha, otherwise four bytes of RGBA.
    const uint8_t* palette = container->images.images.front()->GetPalette();
    const int bytesPerPixel = palette ? 2 : 4;

    // Pass 1: decode and measure.
    std::vector<Decoded> decoded;
    Shelf shelf;
    for (auto& [animName, animation] : config.animations) {
        for (AdvanceSpriteFrameConfig& frameConfig : animation.frames) {
            Decoded entry{&frameConfig.spriteFrameName, nullptr};
            auto found = container->frames.find(frameConfig.spriteFrameName);
            if (found == container->frames.end()) {
                logError("ERROR:It should not happen for imageFrame:%s not present!", frameConfig.spriteFrameName.c_str());
                decoded.push_back(std::move(entry));
                continue;
            }
            CImagesRes* res = holderOf(container->images, found->second);
            // Palette frames keep their resource, since their pixels are indices that mean nothing
            // without a palette; four-byte frames already hold colours.
            frameConfig.imageRes = palette ? res : nullptr;
            ImageHandle image(new Image());
            if (found->second->ConvertToImage(*image, palette, palette ? true : res && res->isTrueColour())) {
                if (image->getWidth() > kSheetWidth) {
                    logError("ERROR:addSpriteFramesWithIgs frame:%s is %d wide, wider than the sheet!",
                             frameConfig.spriteFrameName.c_str(), image->getWidth());
                } else {
                    int x, y;
                    shelf.place(image->getWidth(), image->getHeight(), x, y);
                    entry.image = std::move(image);
                }
            }
            decoded.push_back(std::move(entry));
        }
    }
    const int height = shelf.height();
    // Nothing has been registered in the cache yet, so giving up here leaves no half-built sheet
    // behind.
    if (height > maxHeight) {
        logError("ERROR:addSpriteFramesWithIgs sheet of %d rows is taller than the largest texture (%d)!", height,
                 maxHeight);
        return;
    }
    const std::size_t stride = static_cast<std::size_t>(kSheetWidth) * bytesPerPixel;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    // Zero-filled, so the gaps beside and under the frames have alpha 0. With no frame placed the
    // size is 0 and one byte is asked for, so that a null result can mean failure alone.
    auto* buffer = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    if (!buffer) return;

    // Pass 2: copy the pixels and make the frames on the sheet's texture.
    auto* texture = new Texture2D();
    Shelf copy;
    for (Decoded& entry : decoded) {
        if (!entry.image) continue;
        const int w = entry.image->getWidth(), h = entry.image->getHeight();
        int x, y;
        copy.place(w, h, x, y);
        const uint8_t* pixels = entry.image->getData();
        const std::size_t rowBytes = static_cast<std::size_t>(w) * bytesPerPixel;
        for (int row = 0; row < h; ++row)
            std::memcpy(buffer + static_cast<std::size_t>(y + row) * stride + static_cast<std::size_t>(x) * bytesPerPixel,
                        pixels + static_cast<std::size_t>(row) * rowBytes, rowBytes);
        SpriteFrame* frame = SpriteFrame::create(texture, Rect(static_cast<float>(x), static_cast<float>(y),
                                                               static_cast<float>(w), static_cast<float>(h)),
                                                 false, Vec2(0, 0), Size(static_cast<float>(w), static_cast<float>(h)));
        cache.addSpriteFrameWithName(frame, *entry.name);
    }
    // The texture keeps the sheet image until its upload has run on the render thread.
    ImageHandle sheet(new Image());
    if (sheet->initWithRawData(buffer, bytes, kSheetWidth, height, bytesPerPixel * 8, false)) {
        if (!texture->initWithImage(sheet.get(), palette ? PixelFormat::AI88 : PixelFormat::RGBA8888, false))
            logError("ERROR:addSpriteFramesWithIgs largeTexture init failed!");
        texture->setAliasTexParameters();
    } else {
        logError("ERROR:addSpriteFramesWithIgs largeImage init failed!");
    }
    texture->release();
    std::free(buffer);
    // Recording the name is what makes the test at the top return early on the next call for this
    // sheet. The returns for a sheet that is too tall or a failed allocation come before it, so
    // those calls start over.
    cache.addLoadedFileName(sheetName);
}

namespace {

class PaletteImageFrames : public AdvanceSpritePaletteImages {
public:
    std::unique_ptr<AdvanceSpriteConfigData> parseSprConfigData(const std::string& path) override {
        // The qualified name reaches the free function; without engine:: the call would find this
        // member and recurse without end.
        return engine::parseSprConfigData(path);
    }
    void addSpriteFramesWithIgs(AdvanceSpriteConfigData& config) override {
        const int maxSize = Configuration::getInstance()->getMaxTextureSize();
        // A reported size of zero or less counts as no limit.
        engine::addSpriteFramesWithIgs(*SpriteFrameCache::getInstance(), config, maxSize > 0 ? maxSize : INT_MAX);
    }
};

}  // namespace

void installPaletteImageFrames() {
    static PaletteImageFrames frames;
    setAdvanceSpritePaletteImages(&frames);
}

}  // namespace engine
