#pragma once
// One byte grid of a map (block, shelter, shadow or name-shelter cells) plus the extra block
// grids scripts load. A cell is set when its byte, read as signed, is 1..127. Script edits
// count up and down in the byte. Game thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {

class CCSwMapBlock : public Node {
public:
    static CCSwMapBlock* create();
    bool init() override;

    virtual int getOwner() const { return owner_; }
    virtual void setOwner(int owner) { owner_ = owner; }
    // Null when the grid has no cells.
    virtual const std::uint8_t* getCells() const { return cells_.empty() ? nullptr : cells_.data(); }
    virtual int getWidth() const { return width_; }
    virtual int getHeight() const { return height_; }
    virtual int getCellWidth() const { return cellWidth_; }
    virtual int getCellHeight() const { return cellHeight_; }

    // False (grid unchanged) when the file cannot be read, is shorter than its header, is in the
    // scrambled form, or lacks cells of a grid too large to fill with free ones; each but an
    // unread file is reported in one line, as are cells the file lacks (free) or holds beyond
    // the header's width x height (not read).
    bool loadFile(const std::string& path, int cellWidth, int cellHeight);
    // Copies width x height bytes (zeros for null); clears the extra grids.
    bool initWithData(const std::uint8_t* bytes, int width, int height, int cellWidth, int cellHeight);
    // Zero cells; the extra grids stay.
    bool initEmpty(int width, int height, int cellWidth, int cellHeight);
    // Width x height bytes from offset 4 of the file (its own header is not read); fewer bytes
    // (the missing cells free) or more are reported.
    bool addExtraGrid(const std::string& path);
    std::size_t getExtraGridCount() const { return extraGrids_.size(); }
    void clearExtraGrids();

    int getCurrentGrid() const { return currentGrid_; }
    void setCurrentGrid(int index) { currentGrid_ = index; }

    bool isSet(int column, int row, int gridIndex) const;
    // -128..127, or -1 for a grid index out of range, a missing grid or a cell outside.
    int getValue(int column, int row, int gridIndex) const;
    // +1 (255 wraps to 0, 127 stays 127 so a blocked cell never turns free).
    void addValue(int column, int row, int gridIndex);
    // -1; a result of 128..255 becomes 0.
    void removeValue(int column, int row, int gridIndex);
    void clearGrid(int gridIndex);
    void clearCurrentGrid() { clearGrid(currentGrid_); }

    bool contains(int column, int row) const { return column >= 0 && row >= 0 && column < width_ && row < height_; }
    // Inside the grid and not set in the current grid.
    bool isWalkable(int column, int row) const {
        const std::uint8_t* grid = currentCells();
        return grid && contains(column, row) && !isSetByte(grid[index(column, row)]);
    }
    // The cells of the current grid, row by row; null when it has none.
    const std::uint8_t* currentCells() const { return gridCells(currentGrid_); }
    // trunc(x / scale / cell width), likewise y; false outside the grid.
    bool positionToCell(Vec2 position, int& column, int& row) const;
    // One bit per free neighbour: (-1,-1) 1, (-1,0) 2, (-1,1) 4, (0,1) 8, (1,1) 16, (1,0) 32,
    // (1,-1) 64, (0,-1) 128.
    std::uint8_t getFreeNeighbourMask(int column, int row) const;

    static bool isSetByte(std::uint8_t byte) { return static_cast<std::int8_t>(byte) > 0; }

private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column);
    }
    const std::uint8_t* gridCells(int gridIndex) const;
    std::uint8_t* gridCells(int gridIndex) {
        return const_cast<std::uint8_t*>(static_cast<const CCSwMapBlock*>(this)->gridCells(gridIndex));
    }
    std::size_t cellCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

    int owner_ = 0;
    std::vector<std::uint8_t> cells_;
    int width_ = 0, height_ = 0;
    int cellWidth_ = 20, cellHeight_ = 20;
    int currentGrid_ = 0;
    std::vector<std::vector<std::uint8_t>> extraGrids_;
};

// The whole file, or an empty vector when it cannot be read.
std::vector<std::uint8_t> readMapFile(const std::string& path);

}  // namespace engine
