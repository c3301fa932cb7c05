#pragma once
// The cells of a texture grid: equal cells across and down, and the stack of free cells that
// frame creation takes from and gives back to at its end. Cell coordinates are bytes, so a
// grid addresses at most 256 columns and 256 rows.
#include <cstdint>
#include <vector>

namespace engine {

struct GridCell {
    std::uint8_t column = 0;
    std::uint8_t row = 0;
    bool operator==(const GridCell&) const = default;
};

struct GridRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const GridRect&) const = default;
};

// Where an image went: its cell and the pixels it took from the cell's corner.
struct GridPlacement {
    GridCell cell;
    GridRect rect;
    bool operator==(const GridPlacement&) const = default;
};

class TextureGridLayout {
public:
    static constexpr int kMaxCells = 256;

    // Cell sizes are taken as 16-bit values. Refuses (with one error line) a negative size, a
    // cell size of 0 and more than 256 columns or rows. The pixels right and below the last
    // whole cell belong to no cell.
    bool init(int width, int height, unsigned cellWidth, unsigned cellHeight);

    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    unsigned getCellWidth() const { return cellWidth_; }
    unsigned getCellHeight() const { return cellHeight_; }
    const std::vector<GridCell>& getFreeCells() const { return freeCells_; }
    bool hasFreeCell() const { return !freeCells_.empty(); }

    // The cell at the end of the free list (callers check hasFreeCell first).
    GridCell takeFreeCell();
    void giveBack(GridCell cell) { freeCells_.push_back(cell); }
    bool fits(int width, int height) const;
    // The pixels an image of the given size takes from the cell's top-left corner.
    GridRect rectFor(GridCell cell, int width, int height) const;

private:
    int columns_ = 0;
    int rows_ = 0;
    unsigned cellWidth_ = 0;
    unsigned cellHeight_ = 0;
    std::vector<GridCell> freeCells_;
};

}  // namespace engine
