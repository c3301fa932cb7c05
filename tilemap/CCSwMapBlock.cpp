/*
 * Keeps a grid of one byte per cell, read from a file or filled by the caller, along with extra
 * grids of the same size. Grid index 0 is the base grid and index n the nth extra one; gridCells
 * resolves the index for the other methods. Cell access checks both grid and cell first, so a bad
 * index or an outside cell yields a plain negative answer or no change. Extra grids take their
 * size from the base grid, so loadFile and initWithData discard them.
 */
#include "tilemap/CCSwMapBlock.h"

#include <algorithm>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "tilemap/MapFileReport.h"

namespace engine {

// A missing, unreadable or empty file all come back as an empty vector, so callers test just for
// that.
std::vector<std::uint8_t> readMapFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return {};
    Data data = files->getData(path, false, false);
    if (data.isNull()) return {};
    return {data.getBytes(), data.getBytes() + data.getSize()};
}

CCSwMapBlock* CCSwMapBlock::create() { return createNode<CCSwMapBlock>(); }

bool CCSwMapBlock::init() {
    // A starting scale only: a grid made as part of a map has it replaced by the map's scale.
    setScale(Director::getInstance()->getContentScaleFactor());
    return true;
}

namespace {

constexpr const char* kSource = "tilemap/CCSwMapBlock";
std::uint16_t readU16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Low byte first: the bytes 0x2C 0x01 give 300. The caller makes sure that both bytes exist.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// A short file's missing cells are free, up to this many cells in all: a header that promises
// more over too few bytes is taken for a broken file rather than given gigabytes of free cells.
constexpr std::size_t kMaxPaddedCells = std::size_t{1} << 24;

// The width x height cells after the file's first four bytes, those the file lacks free; a file
// whose cell bytes are fewer or more than that is reported (the rest is not read). False, with
// no cells, when a file too short for a grid that large is refused.
bool readCells(const std::string& path, const std::vector<std::uint8_t>& bytes, int width, int height,
               const char* sizeOf, std::vector<std::uint8_t>& cells) {
    // Callers have already checked for at least four bytes; with fewer this unsigned subtraction
    // would wrap to a huge number.
    const std::size_t held = bytes.size() - 4;
    // Widened before multiplying, since two 16-bit sizes can exceed an int: 65535 x 65535 is
    // 4294836225.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (held != count)
        reportMapFile(path, "cells", mapText("%zu bytes after the first four", held),
                      mapText("%d x %d = %zu (%s width x height)", width, height, count, sizeOf));
    if (held < count && count > kMaxPaddedCells) return false;
    cells.assign(count, 0);
    // For a 10 x 10 grid with 90 cell bytes, the last 10 cells keep the 0 assigned above; with 120
    // bytes the last 20 are left out.
    std::copy_n(bytes.begin() + 4, std::min(held, count), cells.begin());
    return true;
}
}  // namespace

// The fields are written only after the cells have been read, so a failed load leaves the previous
// grid as it was. A height of 0 is accepted and gives a grid without cells, which gridCells treats
// as absent.
bool CCSwMapBlock::loadFile(const std::string& path, int cellWidth, int cellHeight) {
    const std::vector<std::uint8_t> bytes = readMapFile(path);
    if (bytes.empty()) return false;
    if (bytes.size() < 4) {
        reportMapFile(path, "header", mapText("%zu bytes", bytes.size()), "4 (width and height, 16 bits each)");
        return false;
    }
    if (readU16(bytes, 0) == 0) {
        // The scrambled form's mask is not known here: refuse it rather than show noise.
        logResError(kSource, __func__, "ERROR_RES", path.c_str(), kResParsing, "scrambled grid form not supported");
        return false;
    }
    const int width = readU16(bytes, 0);
    const int height = readU16(bytes, 2);
    std::vector<std::uint8_t> cells;
    if (!readCells(path, bytes, width, height, "the header's", cells)) return false;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    // Extra grids were sized for the old width and height and would be indexed wrongly with the
    // new ones. This also makes the base grid current again.
    clearExtraGrids();
    width_ = width;
    height_ = height;
    cells_ = std::move(cells);
    return true;
}

bool CCSwMapBlock::initWithData(const std::uint8_t* bytes, int width, int height, int cellWidth, int cellHeight) {
    if (width <= 0 || height <= 0) return false;
    clearExtraGrids();
    if (!initEmpty(width, height, cellWidth, cellHeight)) return false;
    // The caller must supply width x height bytes, as that many are copied; with null all cells
    // stay free.
    if (bytes) std::copy(bytes, bytes + cells_.size(), cells_.begin());
    return true;
}

bool CCSwMapBlock::initEmpty(int width, int height, int cellWidth, int cellHeight) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    cells_.assign(cellCount(), 0);
    return true;
}

bool CCSwMapBlock::addExtraGrid(const std::string& path) {
    if (width_ < 1 || height_ < 1 || cells_.empty()) return false;
    const std::vector<std::uint8_t> bytes = readMapFile(path);
    std::vector<std::uint8_t> cells;
    // The extra file's own width and height are not read: its first four bytes are skipped and the
    // base grid's size applies. The current grid stays selected.
    if (bytes.size() < 4 || !readCells(path, bytes, width_, height_, "the block grid's", cells)) return false;
    extraGrids_.push_back(std::move(cells));
    return true;
}

void CCSwMapBlock::clearExtraGrids() {
    extraGrids_.clear();
    currentGrid_ = 0;
}

const std::uint8_t* CCSwMapBlock::gridCells(int gridIndex) const {
    // An index equal to the number of extra grids is valid because 0 is the base grid: with two
    // extras, 0 to 2 work and 3 gives null.
    if (gridIndex < 0 || static_cast<std::size_t>(gridIndex) > extraGrids_.size()) return nullptr;
    const std::vector<std::uint8_t>& grid = gridIndex == 0 ? cells_ : extraGrids_[gridIndex - 1];
    return grid.empty() ? nullptr : grid.data();
}

bool CCSwMapBlock::isSet(int column, int row, int gridIndex) const {
    const std::uint8_t* grid = gridCells(gridIndex);
    return grid && contains(column, row) && isSetByte(grid[index(column, row)]);
}

int CCSwMapBlock::getValue(int column, int row, int gridIndex) const {
    const std::uint8_t* grid = gridCells(gridIndex);
    if (!grid || !contains(column, row)) return -1;
    // Bytes are read as signed, so 200 comes back as -56, and 255 as -1, the same value as for an
    // outside cell.
    return static_cast<std::int8_t>(grid[index(column, row)]);
}

void CCSwMapBlock::addValue(int column, int row, int gridIndex) {
    std::uint8_t* grid = gridCells(gridIndex);
    if (!grid || !contains(column, row)) return;
    std::uint8_t& cell = grid[index(column, row)];
    // Cells act as counters that stop at 127, the largest value getValue can return as positive.
    if (cell != 127) ++cell;
}

void CCSwMapBlock::removeValue(int column, int row, int gridIndex) {
    std::uint8_t* grid = gridCells(gridIndex);
    if (!grid || !contains(column, row)) return;
    std::uint8_t& cell = grid[index(column, row)];
    --cell;
    // Taking 1 from 0 wraps to 255, which this turns back into 0, so a free cell stays free. A
    // cell of 3 simply becomes 2.
    if (cell >= 128) cell = 0;
}

void CCSwMapBlock::clearGrid(int gridIndex) {
    std::uint8_t* grid = gridCells(gridIndex);
    if (grid) std::fill(grid, grid + cellCount(), 0);
}

bool CCSwMapBlock::positionToCell(Vec2 position, int& column, int& row) const {
    // Dividing by the node's scale comes first because cell sizes are unscaled: x 130 at scale 2
    // with cells of 20 is column 3. Column and row are written even when the cell is outside and
    // the result is false.
    const float scale = getScaleX();
    column = static_cast<int>(position.x / scale / static_cast<float>(cellWidth_));
    row = static_cast<int>(position.y / scale / static_cast<float>(cellHeight_));
    return contains(column, row);
}

std::uint8_t CCSwMapBlock::getFreeNeighbourMask(int column, int row) const {
    // The bits go round the cell in order, so neighbouring bits stand for adjoining neighbours. If
    // only (0, 1) and (1, 0) are walkable, the mask is 8 + 32 = 40.
    static constexpr struct { int dx, dy; std::uint8_t bit; } kNeighbours[] = {
        {-1, -1, 1}, {-1, 0, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 16}, {1, 0, 32}, {1, -1, 64}, {0, -1, 128}};
    std::uint8_t mask = 0;
    for (const auto& n : kNeighbours)
        if (isWalkable(column + n.dx, row + n.dy)) mask |= n.bit;
    return mask;
}

}  // namespace engine
