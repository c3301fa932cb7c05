#pragma once
// Texture grids kept by name, and the frames made in them kept by image file name, so that a
// file loaded twice gives the same frame and one cell. Frames nobody else holds give their
// cells back on request. Game thread only.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/TextureGrid.h"

namespace engine {

// A picture in a grid cell: the grid (retained) and the pixels it covers. Empty until an
// asynchronous load has filled it.
class TextureGridFrame : public Ref {
public:
    explicit TextureGridFrame(TextureGrid* grid);
    ~TextureGridFrame() override;
    TextureGrid* getGrid() const { return grid_; }
    const GridPlacement& getPlacement() const { return placement_; }
    bool isLoaded() const { return loaded_; }
    void setPlacement(const GridPlacement& placement);
    // Told of the placement when it arrives (the sprite frame showing the cell follows it).
    void setPlacementListener(std::function<void(const GridPlacement&)> listener) { listener_ = std::move(listener); }

private:
    TextureGrid* grid_;
    GridPlacement placement_;
    bool loaded_ = false;
    std::function<void(const GridPlacement&)> listener_;
};

class TextureGridCache : public Ref {
public:
    static TextureGridCache* getInstance();
    static void destroyInstance();
    void removeAll();

    // The grid under the name when there is one (with an error line), whatever the sizes.
    TextureGrid* addTextureGrid(const std::string& name, int width, int height, unsigned cellWidth,
                                unsigned cellHeight, PixelFormat format);
    TextureGrid* getTextureGrid(const std::string& name) const;
    void removeTextureGridFromCacheWithKey(const std::string& name);

    TextureGridFrame* getFrame(const std::string& file) const;
    // The frame of the file: cached, or loaded into a free cell of the grid; null when the grid
    // is full, the file fails to load or the image does not fit a cell.
    TextureGridFrame* addFrameWithFileAndGrid(const std::string& file, TextureGrid* grid);
    TextureGridFrame* addFrameWithFileAndGridName(const std::string& file, const std::string& gridName);
    // As above with the decode on worker 0: the frame is cached at once and filled later; a
    // failed load gives its cell back and takes the frame out of the cache again.
    TextureGridFrame* addFrameWithFileAndGridAsync(const std::string& file, TextureGrid* grid);
    TextureGridFrame* addFrameWithFileAndGridNameAsync(const std::string& file, const std::string& gridName);
    // Frames only the cache holds give their cells back; answers how many went.
    int removeUnusedTextureGridCacheSpriteFrames();

    ~TextureGridCache() override;

private:
    TextureGridCache();
    TextureGrid* findGrid(const std::string& gridName) const;
    void cacheFrame(const std::string& file, TextureGridFrame* frame);
    void eraseFrame(const std::string& file);

    std::unordered_map<std::string, TextureGrid*> grids_;
    std::unordered_map<std::string, TextureGridFrame*> frames_;
};

}  // namespace engine
