#pragma once
// A texture divided into equal cells that are filled with small images at run time, one
// image per cell, so that many small pictures share one GL texture. The texture storage and
// every cell upload are render tasks on the grid's twin, posted in order: the storage exists
// before the first cell upload, and a cell upload runs before any draw recorded after it.
#include <functional>
#include <optional>
#include <string>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureGridLayout.h"

namespace engine {

class TextureGrid : public Texture2D {
public:
    TextureGrid();
    ~TextureGrid() override;

    // Once per grid: a second call fails, also after a failed first one.
    bool initWithGridPixelSize(int width, int height, unsigned cellWidth, unsigned cellHeight, PixelFormat format);

    // Decodes the file into the next free cell; where it went, or nothing (no free cell, the
    // file failed to load, or the image is larger than a cell: no cell is taken).
    std::optional<GridPlacement> fillFreeCellWithFile(const std::string& file);
    // The same with the decode on worker 0; the callback runs once on the game thread. A failed
    // load gives its cell back. False (and no callback) when there is no free cell or the file
    // does not exist.
    using FillCallback = std::function<void(std::optional<GridPlacement>)>;
    bool fillFreeCellWithFileAsync(const std::string& file, FillCallback callback);

    // Uploads the image (converted to the grid's format) into the cell.
    void insertImage(Image* image, GridCell cell);
    bool fitsCell(const Image& image) const { return layout_.fits(image.getWidth(), image.getHeight()); }
    GridCell takeFreeCell() { return layout_.takeFreeCell(); }
    void giveBackCell(GridCell cell) { layout_.giveBack(cell); }
    const TextureGridLayout& getLayout() const { return layout_; }

private:
    // Posts the upload of data (the grid's format, image-sized) into the cell; frees data when
    // it is not the image's own buffer, and releases the image, after the upload.
    void insertImageWithFullInfo(Image* image, GridCell cell, std::uint8_t* data);
    // Data of the image in the grid's format: its own buffer or a new malloc'd one (null on failure).
    std::uint8_t* dataInGridFormat(const Image& image) const;

    TextureGridLayout layout_;
    bool initialised_ = false;
};

}  // namespace engine
