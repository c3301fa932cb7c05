#pragma once
// The jump points of a map: one invisible child per (column, row), placed at its cell's corner,
// each with a value and a changed flag. Game thread only.
#include <map>
#include <string>
#include <utility>

#include "engine/2d/Node.h"

namespace engine {

class CCSwMapJump : public Node {
public:
    class SMapJump : public Node {
    public:
        SMapJump(int column, int row, int value) : column(column), row(row), value(value) { setVisible(false); }
        int column, row;
        int changed = 1;
        int value;
    };
    using Cell = std::pair<int, int>;  // (column, row)

    static CCSwMapJump* create();
    bool init() override;
    ~CCSwMapJump() override;

    virtual int getMapWidth() const { return mapWidth_; }
    virtual int getMapHeight() const { return mapHeight_; }
    virtual int getCellWidth() const { return cellWidth_; }
    virtual int getCellHeight() const { return cellHeight_; }

    // False (points unchanged) when the file cannot be read; a file of under 2 bytes holds none.
    // A count that differs from the points listed, and points outside the map's cells, are
    // reported in one line each.
    bool loadFile(const std::string& path, int mapWidth, int mapHeight, int cellWidth, int cellHeight);
    // A point that exists takes the value (changed flag set when it differs).
    void addJump(int column, int row, int value);
    // The value, or -1 when there is no point.
    int getJump(int column, int row) const;
    const std::map<Cell, SMapJump*>& getPoints() const { return points_; }

private:
    void clearPoints();

    std::map<Cell, SMapJump*> points_;
    int mapWidth_ = 0, mapHeight_ = 0;
    int cellWidth_ = 20, cellHeight_ = 20;
};

}  // namespace engine
