#include "bindings/TextureGridBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "bindings/SpriteFrameBindings.h"
#include "engine/2d/GridSpriteFrame.h"
#include "engine/renderer/TextureGridCache.h"

namespace engine::bindings {

PyTypeObject CTextureGridType = blankTypeObject("CTextureGrid", 0);
PyTypeObject CTextureGridCacheType = blankTypeObject("CTextureGridCache", 0);

namespace {

using G = Methods<TextureGrid, "TextureGrid">;
using C = Methods<TextureGridCache, "TextureGridCache">;

PyObject* wrapGrid(TextureGrid* grid) { return wrapLruRetained(grid, &CTextureGridType); }

// Grid cells reach scripts as sprite frames on the grid's texture; a new one is held by its
// wrapper alone.
PyObject* wrapFrame(TextureGridFrame* cell) {
    if (!cell) Py_RETURN_NONE;
    if (GridSpriteFrame* living = GridSpriteFrame::find(cell)) return wrapSpriteFrame(living);
    GridSpriteFrame* frame = GridSpriteFrame::create(cell);
    PyObject* wrapper = wrapSpriteFrame(frame);
    frame->release();
    return wrapper;
}

// A cell made here for the script: the sprite frame showing it holds its only reference.
PyObject* newFrame(TextureGridFrame* frame) {
    PyObject* wrapper = wrapFrame(frame);
    frame->release();
    return wrapper;
}

PyObject* createFrame(TextureGrid& grid, std::string file) {
    const std::optional<GridPlacement> placement = grid.fillFreeCellWithFile(file);
    if (!placement) Py_RETURN_NONE;
    auto* frame = new TextureGridFrame(&grid);
    frame->setPlacement(*placement);
    return newFrame(frame);
}

// The frame comes back at once and gets its cell when the decode has ended.
PyObject* createFrameAsync(TextureGrid& grid, std::string file) {
    auto* frame = new TextureGridFrame(&grid);
    frame->retain();  // for the completion
    const bool started = grid.fillFreeCellWithFileAsync(file, [frame](std::optional<GridPlacement> placement) {
        if (placement) frame->setPlacement(*placement);
        frame->release();
    });
    if (!started) {
        frame->release();
        frame->release();
        Py_RETURN_NONE;
    }
    return newFrame(frame);
}

PyObject* freeCells(TextureGrid& grid) {
    const auto& cells = grid.getLayout().getFreeCells();
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(cells.size()));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), Py_BuildValue("(ii)", cells[i].column, cells[i].row));
    }
    return list;
}

PyObject* pixelSize(TextureSize size) { return Py_BuildValue("(ff)", size.width, size.height); }

bool initGrid(TextureGrid& grid, int width, int height, int cellWidth, int cellHeight, int format) {
    return grid.initWithGridPixelSize(width, height, static_cast<unsigned>(cellWidth), static_cast<unsigned>(cellHeight),
                                      static_cast<PixelFormat>(format));
}

TextureGrid* createGrid(PyObject*, PyObject*) { return new TextureGrid(); }

PyObject* getInstance(PyTypeObject*, PyObject*, PyObject*) {
    return toPython(found(TextureGridCache::getInstance(), &CTextureGridCacheType));
}

// The grids and frames go; the cache and its wrapper stay.
PyObject* destroyInstance(PyTypeObject*, PyObject*, PyObject*) {
    TextureGridCache::getInstance()->removeAll();
    Py_RETURN_NONE;
}

PyObject* addGrid(TextureGridCache& cache, std::string key, int width, int height, int cellWidth, int cellHeight,
                  int format) {
    return wrapGrid(cache.addTextureGrid(key, width, height, static_cast<unsigned>(cellWidth),
                                         static_cast<unsigned>(cellHeight), static_cast<PixelFormat>(format)));
}

template <bool Async>
PyObject* addFrameToNamedGrid(TextureGridCache& cache, std::string file, std::string key) {
    return wrapFrame(Async ? cache.addFrameWithFileAndGridNameAsync(file, key)
                           : cache.addFrameWithFileAndGridName(file, key));
}

template <bool Async>
PyObject* addFrameToGrid(TextureGridCache& cache, std::string file, Opt<TextureGrid*> grid) {
    return wrapFrame(Async ? cache.addFrameWithFileAndGridAsync(file, grid.value)
                           : cache.addFrameWithFileAndGrid(file, grid.value));
}

}  // namespace

void defineTextureGridTypes() {
    PyMethodDef* gridTable = buildTable(
        {
            G::def<"InitWithGridPixelSize", initGrid, "initWithGridPixelSize">(),
            G::def<"CreateSpriteFrameWithFileName", createFrame, "createSpriteFrameWithFileName">(),
            G::def<"CreateSpriteFrameWithFileNameAsync", createFrameAsync, "createSpriteFrameWithFileNameAsync">(),
            G::def<"GetContentSize", [](TextureGrid& g) { return pixelSize(g.getContentSize()); }, "getContentSize">(),
            G::def<"GetContentSizeInPixels", [](TextureGrid& g) { return pixelSize(g.getContentSizeInPixels()); },
                   "getContentSizeInPixels">(),
            G::def<"GetName", [](TextureGrid& g) { return g.getProxy() ? static_cast<unsigned>(g.getProxy()->getName()) : 0u; },
                   "getName">(),
            G::def<"HasPremultipliedAlpha", &TextureGrid::hasPremultipliedAlpha>(),
            G::def<"GetFreeGridPointCount",
                   [](TextureGrid& g) { return static_cast<int>(g.getLayout().getFreeCells().size()); }>(),
            G::def<"GetColumnPixelWidth", [](TextureGrid& g) { return static_cast<int>(g.getLayout().getCellWidth()); }>(),
            G::def<"GetRowPixelHeight", [](TextureGrid& g) { return static_cast<int>(g.getLayout().getCellHeight()); }>(),
            G::def<"GetColumnsCount", [](TextureGrid& g) { return g.getLayout().getColumns(); }>(),
            G::def<"GetRowsCount", [](TextureGrid& g) { return g.getLayout().getRows(); }>(),
            G::def<"GetFreeGridPointsList", freeCells>(),
        },
        {baseSet()});
    PyMethodDef* cacheTable = buildTable(
        {
            C::statik<"GetInstance", getInstance>(),
            C::statik<"DestroyInstance", destroyInstance>(),
            C::def<"AddTextureGrid", addGrid>(),
            C::def<"GetTextureGridWithKey", [](TextureGridCache& c, std::string key) { return wrapGrid(c.getTextureGrid(key)); }>(),
            C::def<"GetTextureGridSpriteFrameWithKey",
                   [](TextureGridCache& c, std::string key) { return wrapFrame(c.getFrame(key)); }>(),
            C::def<"AddSpriteFrameWithFileNameAndTextureGridName", addFrameToNamedGrid<false>>(),
            C::def<"AddSpriteFrameWithFileNameAndTextureGrid", addFrameToGrid<false>>(),
            C::def<"AddSpriteFrameWithFileNameAndTextureGridNameAsync", addFrameToNamedGrid<true>>(),
            C::def<"AddSpriteFrameWithFileNameAndTextureGridAsync", addFrameToGrid<true>>(),
            C::def<"RemoveUnusedTextureGridCacheSpriteFrames", &TextureGridCache::removeUnusedTextureGridCacheSpriteFrames>(),
            C::def<"RemoveTextureGridFromCacheWithKey", &TextureGridCache::removeTextureGridFromCacheWithKey>(),
        },
        {baseSet()});
    defineType(CTextureGridType, "CTextureGrid", gridTable, initOwned<createGrid>, false);
    defineType(CTextureGridCacheType, "CTextureGridCache", cacheTable, emptyInit, false);
}

}  // namespace engine::bindings
