/*
 * Reads a map's jump points from a text file and keeps them keyed by (column, row), with every
 * point also a child node. loadFile drops the old points, stores the new sizes and hands the
 * records to addJump, which places each node by the stored cell size; getJump looks a value up. A
 * point is referenced by both the child list and points_, so clearing has to undo both.
 */
#include "tilemap/CCSwMapJump.h"

#include <algorithm>

#include "engine/base/Director.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/MapFileReport.h"
#include "tilemap/MapTokens.h"

namespace engine {
namespace {
// The cells that cover the pixels, a part-covered cell counted.
int cellsOver(int pixels, int cell) {
    // Rounds up: 1010 pixels in cells of 20 give (1010 + 19) / 20 = 51. The sum is 64-bit so it
    // cannot overflow, and a cell size of 0 or less gives 0, which turns off the bounds check in
    // loadFile.
    return cell > 0 ? static_cast<int>((std::int64_t{pixels} + cell - 1) / cell) : 0;
}
}  // namespace

CCSwMapJump* CCSwMapJump::create() { return createNode<CCSwMapJump>(); }

bool CCSwMapJump::init() {
    setScale(Director::getInstance()->getContentScaleFactor());
    return true;
}

CCSwMapJump::~CCSwMapJump() {
    for (auto& [cell, point] : points_) point->release();
}

void CCSwMapJump::clearPoints() {
    removeAllChildrenWithCleanup(true);
    for (auto& [cell, point] : points_) point->release();
    points_.clear();
}

bool CCSwMapJump::loadFile(const std::string& path, int mapWidth, int mapHeight, int cellWidth, int cellHeight) {
    const std::vector<std::uint8_t> bytes = readMapFile(path);
    if (bytes.empty()) return false;
    clearPoints();
    // Stored before the records are read, because addJump multiplies by the cell size.
    mapWidth_ = mapWidth;
    mapHeight_ = mapHeight;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    if (bytes.size() < 2) return true;
    const std::vector<std::string_view> tokens = splitMapTokens(bytes.data(), bytes.size(), false);
    if (tokens.empty()) return true;
    const int count = parseMapInt(tokens[0]);
    const std::size_t numbers = tokens.size() - 1, listed = numbers / 3;
    if (count < 0 || static_cast<std::size_t>(count) != listed || numbers % 3 != 0)
        reportMapFile(path, "points", mapText("%zu (%zu numbers after the count)", listed, numbers),
                      mapText("%d (the count, then value, column and row of each)", count));
    // The smaller number wins: a count of 5 with 3 points listed reads 3, a count of 2 with 3
    // listed reads 2, and a negative count reads none.
    const std::size_t used = std::min<std::size_t>(count > 0 ? count : 0, listed);
    const int columns = cellsOver(mapWidth, cellWidth), rows = cellsOver(mapHeight, cellHeight);
    std::size_t outside = 0, firstOutside = 0;
    Cell outsideCell;
    for (std::size_t i = 0; i < used; ++i) {
        const std::size_t t = 1 + i * 3;
        const int column = parseMapInt(tokens[t + 1]), row = parseMapInt(tokens[t + 2]);
        if (columns > 0 && rows > 0 && (column < 0 || row < 0 || column >= columns || row >= rows) && !outside++)
            firstOutside = i, outsideCell = {column, row};
        // A point outside the map is reported but still added, and a cell listed twice keeps its
        // last value.
        addJump(column, row, parseMapInt(tokens[t]));
    }
    if (outside)
        reportMapFile(path, mapText("point %zu%s", firstOutside + 1, andMore(outside).c_str()),
                      mapText("column %d, row %d", outsideCell.first, outsideCell.second),
                      mapText("column 0..%d, row 0..%d (the picture's %d x %d cells)", columns - 1, rows - 1,
                              columns, rows));
    return true;
}

void CCSwMapJump::addJump(int column, int row, int value) {
    if (auto found = points_.find({column, row}); found != points_.end()) {
        if (found->second->value != value) {
            found->second->value = value;
            found->second->changed = 1;
        }
        return;
    }
    auto* point = new SMapJump(column, row, value);  // this reference is the map's
    point->setPosition(static_cast<float>(std::int64_t{column} * cellWidth_),
                       static_cast<float>(std::int64_t{row} * cellHeight_));
    addChild(point);
    points_.emplace(Cell{column, row}, point);
}

int CCSwMapJump::getJump(int column, int row) const {
    auto found = points_.find({column, row});
    return found == points_.end() ? -1 : found->second->value;
}

}  // namespace engine
