/*
 * Fills the cells of one shared texture with images, either decoded on the spot or on a worker.
 * The layout hands out cells and is changed on the game thread, while GL work is posted to the
 * render thread. Both ways of loading meet in insertImageWithFullInfo, which takes over one image
 * reference and the pixel buffer and gives them up after the upload. A grid must be initialised
 * before use, since that step creates the twin, the free cells and the task that reserves the
 * storage.
 */
#include "engine/renderer/TextureGrid.h"

#include <cstdlib>

#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/TextureSubImage.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kSourceFile = "ZQTextureGrid";

void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

}  // namespace

TextureGrid::TextureGrid() = default;

TextureGrid::~TextureGrid() { log("TextureGrid released."); }

bool TextureGrid::initWithGridPixelSize(int width, int height, unsigned cellWidth, unsigned cellHeight,
                                        PixelFormat format) {
    if (initialised_) {
        logError("TextureGrid has already been intialized, should not initialize it again");
        return false;
    }
    // Set ahead of the steps that can fail, so a failed attempt also uses up the single call.
    initialised_ = true;
    if (!getProxy() && !initProxy()) return false;
    initWithFormatAndSize(format, width, height);
    if (!layout_.init(width, height, cellWidth, cellHeight)) return false;
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    if (!info || info->compressed) {
        logError("Found invalid pixelFormat when creating a texture grid");
        return false;
    }
    const TextureSize size{static_cast<float>(width), static_cast<float>(height)};
    setInfo(width, height, size, format, true, false, static_cast<std::uint8_t>(Image::Format::UNKNOWN));
    Texture2DProxy* twin = getProxy();
    postRender([twin, format, width, height] {
        // One level with no pixel data, just its byte count: 64 x 64 at 16 bits per pixel gives 64
        // * 64 * 16 / 8 = 8192. The format lookup cannot be null here because the same format was
        // checked before posting.
        MipmapInfo storage{nullptr, static_cast<std::size_t>(width) * height * findPixelFormatInfo(format)->bpp / 8};
        if (!twin->initWithMipmaps(&storage, 1, format, width, height) || twin->getName() == 0) {
            logError("Failed to generate texture when creating a texture grid.");
            return;
        }
        TexParams params{GL_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
        twin->setTexParameters(params);
    });
    setResState(kResLoaded);
    return true;
}

std::uint8_t* TextureGrid::dataInGridFormat(const Image& image) const {
    std::uint8_t* out = nullptr;
    std::size_t outLength = 0;
    const PixelFormat converted = convertDataToFormat(image.getData(), image.getDataLen(), image.getRenderFormat(),
                                                      getPixelFormat(), &out, &outLength);
    // The conversion answers the format it reached. If that is not the grid's, the output is of no
    // use and is freed, unless it is the image's own buffer, which the image still owns.
    if (converted != getPixelFormat()) {
        if (out != image.getData()) std::free(out);
        return nullptr;
    }
    return out;
}

void TextureGrid::insertImage(Image* image, GridCell cell) {
    std::uint8_t* data = dataInGridFormat(*image);
    if (!data) {
        logError("TextureGrid: image of format %d cannot be converted to %d", static_cast<int>(image->getRenderFormat()),
                 static_cast<int>(getPixelFormat()));
        return;
    }
    // This reference belongs to the posted upload, which releases it; the caller's own reference
    // is untouched. It is taken after the conversion check, so the early return has nothing to
    // undo.
    image->retain();
    insertImageWithFullInfo(image, cell, data);
}

void TextureGrid::insertImageWithFullInfo(Image* image, GridCell cell, std::uint8_t* data) {
    // Worked out before posting, so the render task carries a finished rectangle and does not read
    // the layout.
    const GridRect rect = layout_.rectFor(cell, image->getWidth(), image->getHeight());
    postRender([twin = getProxy(), image, data, rect] {
        uploadTextureSubImage(*twin, data, rect.x, rect.y, rect.width, rect.height);
        if (isDebugCheckEnabled()) {
            if (GLenum error = glGetError())
                logGLError("OpenGL error 0x%04X in %s %s %d\n", error, kSourceFile,
                           "engine::TextureGrid::insertImageWithFullInfo", __LINE__);
        }
        // Compared before the release below, which may destroy the image together with its buffer.
        if (data != image->getData()) std::free(data);
        image->release();
    });
}

std::optional<GridPlacement> TextureGrid::fillFreeCellWithFile(const std::string& file) {
    // Checked before the decode, so a full grid costs no file access.
    if (!layout_.hasFreeCell()) return std::nullopt;
    auto* image = new Image();
    bool loaded = false;
    {
        LoadRecord record("TexGrid::createSprFrameWithFileName:" + file + "\n");
        loaded = image->initWithImageFile(file, false, true);
    }
    if (!loaded) {
        logResError(kSourceFile, "engine::TextureGrid::createSpriteFrameWithFileName", "ERROR_RES", file.c_str(),
                    kResLoading, "Image initialize failed. Filename!");
        image->release();
        return std::nullopt;
    }
    std::optional<GridPlacement> placement;
    if (fitsCell(*image)) {
        const GridCell cell = takeFreeCell();
        insertImage(image, cell);
        placement = GridPlacement{cell, layout_.rectFor(cell, image->getWidth(), image->getHeight())};
    } else {
        logError("%s: found an image of %d x %d pixels, expected one that fits a cell of %u x %u", file.c_str(),
                 image->getWidth(), image->getHeight(), layout_.getCellWidth(), layout_.getCellHeight());
    }
    // Drops the creation reference. When an upload was posted, its own reference keeps the image
    // alive until it has run.
    image->release();
    return placement;
}

bool TextureGrid::fillFreeCellWithFileAsync(const std::string& file, FillCallback callback) {
    if (!layout_.hasFreeCell()) return false;
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(file) : std::string();
    if (fullPath.empty()) {
        logResError(kSourceFile, "engine::TextureGrid::createSpriteFrameWithFileNameAsync", "ERROR_RES", file.c_str(),
                    kResLoading, "TextureGrid::createSpriteFrameWithFileNameAsync file not found!");
        return false;
    }
    // The cell is reserved before the decode starts, so two loads in flight cannot be given the
    // same one. The failures above return before this point and have no cell to give back.
    const GridCell cell = takeFreeCell();
    // Keeps the grid alive while the worker and the game-thread step use it; the release after the
    // callback ends this hold.
    lruRetain();
    auto job = [this, cell, fullPath, callback = std::move(callback)] {
        auto* image = new Image();
        const bool loaded = image->initWithImageFileThreadSafe(fullPath, false, true, 0);
        // Conversion also happens on the worker, which leaves the game thread just the fit check
        // and the bookkeeping.
        std::uint8_t* data = loaded ? dataInGridFormat(*image) : nullptr;
        getGameScheduler()->performFunctionInGameThread([this, cell, image, data, callback, fullPath] {
            std::optional<GridPlacement> placement;
            // An image larger than its cell would be written into its neighbours.
            if (data && fitsCell(*image)) {
                placement = GridPlacement{cell, layout_.rectFor(cell, image->getWidth(), image->getHeight())};
                // The image's creation reference and the data pass to the upload here, so this
                // branch releases neither. The other branch has no upload to do so and must clean
                // up both itself.
                insertImageWithFullInfo(image, cell, data);
            } else {
                logResError(kSourceFile, "engine::TextureGrid::createSpriteFrameWithFileNameAsync", "ERROR_RES",
                            fullPath.c_str(), kResLoading,
                            "Iamge initialize failed when async load in a texture grid!");
                if (data && data != image->getData()) std::free(data);
                image->release();
                giveBackCell(cell);
            }
            if (callback) callback(placement);
            release();
        });
    };
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->enqueue(std::move(job));
    return true;
}

}  // namespace engine
