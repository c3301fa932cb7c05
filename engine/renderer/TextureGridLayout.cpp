/*
 * Divides a texture into cells and keeps the free ones as a stack, so the cell given back last is
 * the next one taken.
 */
#include "engine/renderer/TextureGridLayout.h"

#include "engine/base/Log.h"

namespace engine {

bool TextureGridLayout::init(int width, int height, unsigned cellWidth, unsigned cellHeight) {
    // The 16-bit cut comes before the checks: 65536 becomes 0 and is refused.
    const unsigned cellW = static_cast<std::uint16_t>(cellWidth);
    const unsigned cellH = static_cast<std::uint16_t>(cellHeight);
    if (width < 0 || height < 0 || cellW == 0 || cellH == 0) {
        logError("TextureGrid refused: size %d x %d with cells of %u x %u", width, height, cellW, cellH);
        return false;
    }
    // Whole cells only: 100 x 70 pixels with 32 x 32 cells give 3 columns and 2 rows.
    const unsigned columns = static_cast<unsigned>(width) / cellW;
    const unsigned rows = static_cast<unsigned>(height) / cellH;
    if (columns > kMaxCells || rows > kMaxCells) {
        logError("TextureGrid refused: %u x %u cells, at most %d x %d", columns, rows, kMaxCells, kMaxCells);
        return false;
    }
    cellWidth_ = cellW;
    cellHeight_ = cellH;
    columns_ = static_cast<int>(columns);
    rows_ = static_cast<int>(rows);
    freeCells_.clear();
    freeCells_.reserve(columns * rows);
    // Stored column by column and taken from the end, so a 3 x 2 grid hands out 2,1 first, then
    // 2,0, then 1,1.
    for (unsigned c = 0; c < columns; ++c) {
        for (unsigned r = 0; r < rows; ++r) {
            freeCells_.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r)});
        }
    }
    return true;
}

GridCell TextureGridLayout::takeFreeCell() {
    const GridCell cell = freeCells_.back();
    freeCells_.pop_back();
    return cell;
}

bool TextureGridLayout::fits(int width, int height) const {
    return width >= 0 && height >= 0 && static_cast<unsigned>(width) <= cellWidth_ &&
           static_cast<unsigned>(height) <= cellHeight_;
}

GridRect TextureGridLayout::rectFor(GridCell cell, int width, int height) const {
    // With cells of 64 x 32, column 2 and row 1 start at x 128, y 32.
    return {static_cast<int>(cell.column * cellWidth_), static_cast<int>(cell.row * cellHeight_), width, height};
}

}  // namespace engine
