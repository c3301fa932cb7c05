/*
 * Shares grids by name and frames by image file, with one reference held for each map entry. A
 * frame request looks in the frame map first and touches a grid only on a miss; the new frame then
 * retains its grid, so the grid can leave the cache while frames still use it. An asynchronous
 * load holds a second reference on its frame until its callback has run. That count is also what
 * tells idle frames from those in use when cells are reclaimed.
 */
#include "engine/renderer/TextureGridCache.h"

#include <vector>

#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr int kPurgeCaches = 15;
constexpr std::size_t kInitialEntries = 20;

TextureGridCache* g_instance = nullptr;

// Both maps hold one reference per entry.
template <class Map>
void releaseEntry(Map& map, const std::string& key) {
    // An unknown key is ignored, so callers need not look it up first.
    const auto it = map.find(key);
    if (it == map.end()) return;
    it->second->release();
    map.erase(it);
}

template <class Map>
void releaseAll(Map& map) {
    for (auto& entry : map) entry.second->release();
    map.clear();
}

}  // namespace

// The grid must not be null, and this hold is paired with the release in the destructor.
TextureGridFrame::TextureGridFrame(TextureGrid* grid) : grid_(grid) { grid_->lruRetain(); }

TextureGridFrame::~TextureGridFrame() { grid_->release(); }

void TextureGridFrame::setPlacement(const GridPlacement& placement) {
    placement_ = placement;
    // Set before the listener runs, so a listener that asks isLoaded gets true. A listener
    // installed after this call is not told of this placement.
    loaded_ = true;
    if (listener_) listener_(placement);
}

TextureGridCache* TextureGridCache::getInstance() {
    if (!g_instance) {
        g_instance = new TextureGridCache();
        // The static makes registration happen once per process, although the instance can be
        // destroyed and created again.
        static const bool registered = [] {
            addDirectorPurgeStep(kPurgeCaches, "texture grid cache", [](bool full) {
                if (full) destroyInstance();
            });
            return true;
        }();
        (void)registered;
    }
    return g_instance;
}

void TextureGridCache::destroyInstance() {
    if (!g_instance) return;
    TextureGridCache* instance = g_instance;
    // Cleared before the entries are released, so a load callback that compares g_instance with
    // its own cache no longer matches.
    g_instance = nullptr;
    instance->removeAll();
    instance->release();
}

TextureGridCache::TextureGridCache() {
    grids_.reserve(kInitialEntries);
    frames_.reserve(kInitialEntries);
}

TextureGridCache::~TextureGridCache() { removeAll(); }

void TextureGridCache::removeAll() {
    releaseAll(grids_);
    releaseAll(frames_);
}

TextureGrid* TextureGridCache::addTextureGrid(const std::string& name, int width, int height, unsigned cellWidth,
                                              unsigned cellHeight, PixelFormat format) {
    if (TextureGrid* existing = getTextureGrid(name)) {
        logError("AddTextureGrid failed. TextureGrid with key %s already exists.", name.c_str());
        return existing;
    }
    auto* grid = new TextureGrid();
    if (!grid->initWithGridPixelSize(width, height, cellWidth, cellHeight, format)) {
        // Nothing was stored yet, so the name stays free for another attempt.
        grid->release();
        return nullptr;
    }
    grids_[name] = grid;  // the creation reference is the entry's
    return grid;
}

TextureGrid* TextureGridCache::getTextureGrid(const std::string& name) const {
    const auto it = grids_.find(name);
    return it == grids_.end() ? nullptr : it->second;
}

void TextureGridCache::removeTextureGridFromCacheWithKey(const std::string& name) { releaseEntry(grids_, name); }

TextureGridFrame* TextureGridCache::getFrame(const std::string& file) const {
    const auto it = frames_.find(file);
    return it == frames_.end() ? nullptr : it->second;
}

void TextureGridCache::cacheFrame(const std::string& file, TextureGridFrame* frame) {
    // A new key starts with a null slot, while an older frame under the same file loses the
    // cache's reference before it is replaced.
    TextureGridFrame*& slot = frames_[file];
    if (slot) slot->release();
    slot = frame;  // the creation reference is the entry's
}

void TextureGridCache::eraseFrame(const std::string& file) { releaseEntry(frames_, file); }

TextureGrid* TextureGridCache::findGrid(const std::string& gridName) const {
    TextureGrid* grid = getTextureGrid(gridName);
    if (!grid) logError("Cannot find TextureGrid with key %s. Should create it first.", gridName.c_str());
    return grid;
}

TextureGridFrame* TextureGridCache::addFrameWithFileAndGrid(const std::string& file, TextureGrid* grid) {
    if (TextureGridFrame* cached = getFrame(file)) return cached;
    if (!grid) return nullptr;
    const std::optional<GridPlacement> placement = grid->fillFreeCellWithFile(file);
    if (!placement) return nullptr;
    auto* frame = new TextureGridFrame(grid);
    frame->setPlacement(*placement);
    cacheFrame(file, frame);
    return frame;
}

TextureGridFrame* TextureGridCache::addFrameWithFileAndGridName(const std::string& file, const std::string& gridName) {
    // Looked up before the grid, so a cached file needs no existing grid and logs no error for a
    // missing one. The frame found may lie in a different grid from the one named.
    if (TextureGridFrame* cached = getFrame(file)) return cached;
    return addFrameWithFileAndGrid(file, findGrid(gridName));
}

TextureGridFrame* TextureGridCache::addFrameWithFileAndGridAsync(const std::string& file, TextureGrid* grid) {
    if (TextureGridFrame* cached = getFrame(file)) return cached;
    if (!grid) return nullptr;
    auto* frame = new TextureGridFrame(grid);
    // The frame now counts two references: the creation one, which cacheFrame hands to the map,
    // and this one, which the callback drops. The frame thus survives even if the cache lets go of
    // it during the load.
    frame->retain();  // the load's reference
    const bool started = grid->fillFreeCellWithFileAsync(file, [this, file, frame](std::optional<GridPlacement> placement) {
        if (placement) {
            frame->setPlacement(*placement);
        } else {
            logError("Iamge initialize failed when async load in a texture grid: %s", file.c_str());
            // No blank frame stays under the name (a frame cached since then is left alone).
            if (g_instance == this && getFrame(file) == frame) eraseFrame(file);
        }
        frame->release();
    });
    if (!started) {
        // No callback will come and the frame was not cached, so both references are dropped here.
        frame->release();
        frame->release();
        return nullptr;
    }
    cacheFrame(file, frame);
    // The frame may still be empty at this point; isLoaded or a placement listener tells when its
    // pixels are known.
    return frame;
}

TextureGridFrame* TextureGridCache::addFrameWithFileAndGridNameAsync(const std::string& file,
                                                                     const std::string& gridName) {
    if (TextureGridFrame* cached = getFrame(file)) return cached;
    return addFrameWithFileAndGridAsync(file, findGrid(gridName));
}

int TextureGridCache::removeUnusedTextureGridCacheSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& [file, frame] : frames_) {
        // A count of 1 is the cache's own reference. A frame still loading has at least 2 and is
        // passed over. Names are collected first because erasing inside this loop would invalidate
        // its iterator.
        if (frame->getReferenceCount() == 1) unused.push_back(file);
    }
    for (const std::string& file : unused) {
        TextureGridFrame* frame = frames_.at(file);
        // Done before eraseFrame, which destroys the frame. A frame that was not loaded holds just
        // the default cell 0, 0, which must not go on the free list.
        if (frame->isLoaded()) frame->getGrid()->giveBackCell(frame->getPlacement().cell);
        eraseFrame(file);
    }
    return static_cast<int>(unused.size());
}

}  // namespace engine
