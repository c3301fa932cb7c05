/*
 * Lets scripts cut one texture into cells, draw image files into them at run time and get each
 * filled cell back as a sprite frame. A script either fills a grid directly, once
 * InitWithGridPixelSize has given it a texture, or goes through the one cache, which finds grids
 * by key and frames by file. Filling happens at once or in the background, and successful calls of
 * both kinds end in wrapFrame. Reference counts decide how long a cell lives, so the order of wrap
 * and release matters throughout.
 */
#include "bindings/TextureGridBindings.h"

#include "bindings/BindingTypes.h"
#include "bindings/ByteValues.h"
#include "bindings/SpriteBindings.h"
#include "bindings/SpriteFrameBindings.h"
#include "engine/2d/GridSpriteFrame.h"
#include "engine/renderer/TextureGridCache.h"

namespace engine::bindings {

// Both type objects start blank and are ready once defineTextureGridTypes has run; wrapping a grid
// or the cache needs that done first.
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
    // A cell that already has a living sprite frame is answered with that one, so asking twice for
    // the same file does not build a second frame on the cell.
    if (GridSpriteFrame* living = GridSpriteFrame::find(cell)) return wrapSpriteFrame(living);
    GridSpriteFrame* frame = GridSpriteFrame::create(cell);
    PyObject* wrapper = wrapSpriteFrame(frame);
    // Gives up the reference that came with create. This has to follow the wrap: released earlier,
    // the new frame would have no holder left.
    frame->release();
    return wrapper;
}

// A cell made here for the script: the sprite frame showing it holds its only reference.
PyObject* newFrame(TextureGridFrame* frame) {
    // The wrap comes before the release, so that the sprite frame has taken hold of the cell when
    // the reference from new is dropped.
    PyObject* wrapper = wrapFrame(frame);
    frame->release();
    return wrapper;
}

// An image file that a grid with room left cannot take (missing, or larger than a cell) names the
// script's line; a full grid, or none, answers None by itself.
template <class Fill>
auto fillNamingTheLine(const TextureGrid* grid, const char* call, const std::string& file, Fill fill) {
    // Room is asked before the fill, so the answer describes the grid the fill met. With one free
    // cell and a missing file the line is logged; with no free cell, or a null grid, a failure
    // stays quiet. The result is only tested for truth, so an optional and a pointer both work as
    // what fill returns.
    const bool roomLeft = grid && grid->getLayout().hasFreeCell();
    auto filled = fill();
    if (!filled && roomLeft) logFileCreationFailed(call, file.c_str());
    return filled;
}

PyObject* createFrame(TextureGrid& grid, std::string file) {
    // The image is drawn before any TextureGridFrame exists, so a failure leaves no frame to undo
    // and can answer None directly.
    const std::optional<GridPlacement> placement = fillNamingTheLine(
        &grid, "TextureGrid_CreateSpriteFrameWithFileName", file, [&] { return grid.fillFreeCellWithFile(file); });
    if (!placement) Py_RETURN_NONE;
    auto* frame = new TextureGridFrame(&grid);
    frame->setPlacement(*placement);
    return newFrame(frame);
}

// The frame comes back at once and gets its cell when the decode has ended.
PyObject* createFrameAsync(TextureGrid& grid, std::string file) {
    // The frame starts with one reference and gets a second for the completion. On success the
    // completion drops one and newFrame the other, leaving the sprite frame as holder. The
    // completion's own reference keeps the captured pointer valid even if the script lets go of
    // its wrapper before the decode ends.
    auto* frame = new TextureGridFrame(&grid);
    frame->retain();  // for the completion
    const bool started = grid.fillFreeCellWithFileAsync(file, [frame](std::optional<GridPlacement> placement) {
        // A failed decode brings no placement: the script keeps the frame it was given, but no
        // cell is set on it.
        if (placement) frame->setPlacement(*placement);
        frame->release();
    });
    if (!started) {
        // Nothing was started, so both references go here, the completion's and the one from new.
        // This relies on the completion not running when false is answered.
        frame->release();
        frame->release();
        Py_RETURN_NONE;
    }
    return newFrame(frame);
}

PyObject* freeCells(TextureGrid& grid) {
    const auto& cells = grid.getLayout().getFreeCells();
    // The list is made at its full size and filled by index; PyList_SET_ITEM takes over each
    // pair's reference, so no pair is released here.
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(cells.size()));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), Py_BuildValue("(ii)", cells[i].column, cells[i].row));
    }
    return list;
}

// Sizes reach the script as Python floats even when whole: 256 by 128 arrives as (256.0, 128.0).
PyObject* pixelSize(TextureSize size) { return Py_BuildValue("(ff)", size.width, size.height); }

// Cells are counted by whole division: a 256 x 128 texture with 50 x 40 cells has 5 columns and 3
// rows, and the 6 and 8 pixels left over belong to no cell.
int initGrid(TextureGrid& grid, int width, int height, int cellWidth, int cellHeight, int format) {
    return grid.initWithGridPixelSize(width, height, static_cast<unsigned>(cellWidth), static_cast<unsigned>(cellHeight),
                                      static_cast<PixelFormat>(format));
}

// The new grid has no texture yet. The script calls InitWithGridPixelSize before drawing files
// into it; until there is a texture, GetName answers 0.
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
    // The background form logs no line of its own, since the file's fate is not known when the
    // call returns. The direct form looks the grid up by key first, just to learn whether it has
    // room; the cache then gets the key itself.
    if (Async) return wrapFrame(cache.addFrameWithFileAndGridNameAsync(file, key));
    return wrapFrame(fillNamingTheLine(cache.getTextureGrid(key), "TextureGridCache_AddSpriteFrameWithFileNameAndTextureGridName",
                                       file, [&] { return cache.addFrameWithFileAndGridName(file, key); }));
}

template <bool Async>
PyObject* addFrameToGrid(TextureGridCache& cache, std::string file, Opt<TextureGrid*> grid) {
    if (Async) return wrapFrame(cache.addFrameWithFileAndGridAsync(file, grid.value));
    // A null grid still goes to the cache, and fillNamingTheLine takes it as having no room, so
    // None comes back without an error line.
    return wrapFrame(fillNamingTheLine(grid.value, "TextureGridCache_AddSpriteFrameWithFileNameAndTextureGrid", file,
                                       [&] { return cache.addFrameWithFileAndGrid(file, grid.value); }));
}

}  // namespace

void defineTextureGridTypes() {
    // Lambdas stand where the engine's answer needs reshaping for a script: the alpha flag becomes
    // 0 or 1, a missing texture proxy becomes the name 0, and cell counts and sizes become plain
    // ints.
    PyMethodDef* gridTable = buildTable(
        {
            G::def<"InitWithGridPixelSize", initGrid, "initWithGridPixelSize">(
                {"width, height, cellWidth, cellHeight, pixelFormat",
                 "Makes an empty texture of width x height pixels (pixelFormat 2: 8 bits a channel) cut into "
                 "width // cellWidth x height // cellHeight cells, all free; 1, or 0 when already made"}),
            G::def<"CreateSpriteFrameWithFileName", createFrame, "createSpriteFrameWithFileName">(
                {"file",
                 "Draws an image file into the last free cell (GetFreeGridPointsList), at pixel (column x cell "
                 "width, row x cell height); answers its sprite frame. None for a full grid, and, with an error "
                 "line naming the script's line, for a missing file or an image larger than a cell (no cell "
                 "taken)"}),
            G::def<"CreateSpriteFrameWithFileNameAsync", createFrameAsync, "createSpriteFrameWithFileNameAsync">(
                {"file",
                 "As CreateSpriteFrameWithFileName, reading the file in the background (the frame is answered at once)"}),
            G::def<"GetContentSize", [](TextureGrid& g) { return pixelSize(g.getContentSize()); }, "getContentSize">(
                {nullptr,
                 "The texture's (width, height) in points"}),
            G::def<"GetContentSizeInPixels", [](TextureGrid& g) { return pixelSize(g.getContentSizeInPixels()); },
                   "getContentSizeInPixels">({nullptr, "The texture's (width, height) in pixels"}),
            G::def<"GetName", [](TextureGrid& g) { return g.getProxy() ? static_cast<unsigned>(g.getProxy()->getName()) : 0u; },
                   "getName">({nullptr, "The GL texture name (0 when none)"}),
            G::def<"HasPremultipliedAlpha", [](TextureGrid& g) { return static_cast<int>(g.hasPremultipliedAlpha()); }>(
                {nullptr,
                 "1 when the texture's colours are premultiplied by alpha, else 0"}),
            G::def<"GetFreeGridPointCount",
                   [](TextureGrid& g) { return static_cast<int>(g.getLayout().getFreeCells().size()); }>(
                       {nullptr,
                        "The number of free cells"}),
            G::def<"GetColumnPixelWidth", [](TextureGrid& g) { return static_cast<int>(g.getLayout().getCellWidth()); }>(
                {nullptr,
                 "A cell's width in pixels"}),
            G::def<"GetRowPixelHeight", [](TextureGrid& g) { return static_cast<int>(g.getLayout().getCellHeight()); }>(
                {nullptr,
                 "A cell's height in pixels"}),
            G::def<"GetColumnsCount", [](TextureGrid& g) { return g.getLayout().getColumns(); }>(
                {nullptr,
                 "The number of columns"}),
            G::def<"GetRowsCount", [](TextureGrid& g) { return g.getLayout().getRows(); }>(
                {nullptr,
                 "The number of rows"}),
            G::def<"GetFreeGridPointsList", freeCells>({nullptr, "The free cells as (column, row) pairs (a list)"}),
        },
        {baseSet()});
    // Lookups and additions pass through wrapGrid or wrapFrame, which turn engine pointers into
    // Python objects; the two removals answer no object and bind the cache's methods directly.
    // Grids are looked up by their key, sprite frames by their image file.
    PyMethodDef* cacheTable = buildTable(
        {
            C::statik<"GetInstance", getInstance>({"-> CTextureGridCache", "The one cache of texture grids"}),
            C::statik<"DestroyInstance", destroyInstance>({"-> None", "Removes every grid and frame of the cache"}),
            C::def<"AddTextureGrid", addGrid>(
                {"key, width, height, cellWidth, cellHeight, pixelFormat",
                 "Makes a grid kept under the key (or answers the one there), or None"}),
            C::def<"GetTextureGridWithKey", [](TextureGridCache& c, std::string key) { return wrapGrid(c.getTextureGrid(key)); }>(
                {"key",
                 "The grid kept under the key, or None"}),
            C::def<"GetTextureGridSpriteFrameWithKey",
                   [](TextureGridCache& c, std::string key) { return wrapFrame(c.getFrame(key)); }>(
                       {"file",
                        "The sprite frame of an image file already in a grid, or None"}),
            C::def<"AddSpriteFrameWithFileNameAndTextureGridName", addFrameToNamedGrid<false>>(
                {"file, key",
                 "Draws an image file into the grid kept under the key; its sprite frame (the one already made for "
                 "the file, if any), or None, with an error line naming the script's line for a missing file or "
                 "an image larger than a cell"}),
            C::def<"AddSpriteFrameWithFileNameAndTextureGrid", addFrameToGrid<false>>(
                {"file, grid",
                 "Draws an image file into the grid; its sprite frame (the one already made for the file, if any), "
                 "or None, with an error line naming the script's line for a missing file or an image larger "
                 "than a cell"}),
            C::def<"AddSpriteFrameWithFileNameAndTextureGridNameAsync", addFrameToNamedGrid<true>>(
                {"file, key",
                 "As AddSpriteFrameWithFileNameAndTextureGridName, reading the file in the background"}),
            C::def<"AddSpriteFrameWithFileNameAndTextureGridAsync", addFrameToGrid<true>>(
                {"file, grid",
                 "As AddSpriteFrameWithFileNameAndTextureGrid, reading the file in the background"}),
            C::def<"RemoveUnusedTextureGridCacheSpriteFrames", &TextureGridCache::removeUnusedTextureGridCacheSpriteFrames>(
                {nullptr,
                 "Frees the cells whose sprite frames nothing uses"}),
            C::def<"RemoveTextureGridFromCacheWithKey", &TextureGridCache::removeTextureGridFromCacheWithKey>(
                {"key",
                 "Removes the grid kept under the key"}),
        },
        {baseSet()});
    // A script makes grids itself, so this type's init creates an engine object. The cache's type
    // gets emptyInit instead, because its object comes from GetInstance.
    defineType(CTextureGridType, "CTextureGrid", gridTable, initOwned<createGrid>, false, true,
               "CTextureGrid()\nOne texture divided into cells that image files are drawn into");
    defineType(CTextureGridCacheType, "CTextureGridCache", cacheTable, emptyInit, false, true,
               "CTextureGridCache.GetInstance()\nThe one cache of texture grids");
}

}  // namespace engine::bindings
