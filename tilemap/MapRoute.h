#pragma once
// Route search over a map's block grid: A* over cells with eight neighbours, a cost that makes
// cells next to free cells expensive, a direction-dependent neighbour order, no corner
// cutting; the result thinned to turning points, then by a line-of-sight look-ahead, and
// optionally cleared of loops. Synchronous, game thread; nothing survives a call except the
// expansion counter.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

class CCSwMapBlock;

// Records expanded by the last search (1 before it expands any).
extern int routeSearchExpansions;

struct AStarItem {
    int x = 0, y = 0;
    float f = 0, g = 0, h = 0, cost = 0;
    AStarItem* parent = nullptr;
    void init(int cellX, int cellY, AStarItem* from, const AStarItem* goal, float cellCost);
};

using NeighbourOrder = std::array<std::pair<int, int>, 8>;
// Tables 0..7 by the direction of the last expansion; each starts with the step that goes on.
extern const std::array<NeighbourOrder, 8> g_astarNeighbourOrder;

// A cell's centre in map coordinates from the scene manager's map scale and unit, in double
// precision (half a cell less for a negative column or row).
Vec2 cellToMapPosition(int column, int row);

class MapRoute {
public:
    // mapScale: the map node's own scale, which weighs the cell cost.
    MapRoute(const CCSwMapBlock& grid, float mapScale) : grid_(grid), mapScale_(mapScale) {}

    // The search, then loop removal when it succeeded with more than 2 points and the scene
    // manager's optimize-route flag is on. Appends to route.
    bool findRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area = nullptr) const;
    bool searchRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area = nullptr) const;
    // A band about 4 units wide around the segment crosses only free cells.
    bool isLineWalkable(Vec2 a, Vec2 b) const;
    // Samples one unit apart strictly between the ends are in free cells.
    bool isSegmentClear(Vec2 a, Vec2 b) const;
    float getCellCost(int x, int y) const;
    static const NeighbourOrder& getNeighbourOrder(int direction);
    // Cuts the stretch between two visits of one spot (to a tenth of a unit).
    static void removeLoops(std::vector<Vec2>& route);
    // Appends the turning points (goal first, as the search collects them) that the
    // look-ahead keeps, start side first; at most four points are passed over per step.
    void lookAhead(const std::vector<Vec2>& points, std::vector<Vec2>& route) const;

private:
    // The goal moved to the first qualifying of eight cells per ring up to radius 4.
    bool moveGoal(int& goalX, int& goalY) const;

    const CCSwMapBlock& grid_;
    float mapScale_;
};

template <class T>
class Array2D;
// The open list: an array in heap order on f + cost, the smaller column first among equal
// keys; the table marks every cell on it.
void pushOpenNode(AStarItem* item, std::vector<AStarItem*>& open, Array2D<AStarItem*>& openTable);
AStarItem* popOpenNode(std::vector<AStarItem*>& open, Array2D<AStarItem*>& openTable);

}  // namespace engine
