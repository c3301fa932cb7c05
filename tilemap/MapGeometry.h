#pragma once
// Geometry of walking on a map: the cells a segment crosses, L-shaped cell runs that close
// diagonal gaps, points at a distance along a line, circle/segment intersections, direction
// words and step codes, and the move chains movers run. Pure functions except the chains.
#include <utility>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

class FiniteTimeAction;

using MapCell = std::pair<int, int>;  // (column, row)

// One crossing of a grid line, or (filled 1) a cell inserted to close a diagonal gap.
struct CellCrossing {
    int cellX = 0, cellY = 0;
    float x = 0, y = 0, t = 0;
    int filled = 0;
};

// The cells entered along a -> b, in order, the start cell left out; true when any.
bool getCellsOnSegment(Vec2 a, Vec2 b, float cellSize, std::vector<CellCrossing>& out);
// Along the row first, then the column, both ends excluded; empty unless both differences
// are at least 2.
std::vector<MapCell> getStraightCellPath(int x0, int y0, int x1, int y1);
// The point at a signed distance from a along the line to b (negative: away from b).
Vec2 pointTowards(Vec2 a, Vec2 b, float distance);

enum class IntersectKind { kSegment, kRay };
// Points of the circle on the segment p..q (or the ray from p through q), in the order found.
std::vector<Vec2> intersectCircleSegment(Vec2 centre, float radius, Vec2 p, Vec2 q, IntersectKind kind);

// A position's cell with the scene manager's map scale and unit.
MapCell mapCellOf(Vec2 position);
// The step code of a move between neighbouring cells (-1 for no move).
int stepCode(int columnDifference, int rowDifference);
// The fine direction (0..31) of a movement vector, y up: east 29, north 21, west 12, south 4.
int fineDirection(float u, float v);
// The coarse direction (0 north-west .. 7 south-east); current: the mover's direction word.
int coarseDirection(float u, float v, int current);

// One MoveTo per route point (autoreleased), the segment lengths added onto routeLength.
std::vector<FiniteTimeAction*> buildMoveToActions(Vec2 start, const std::vector<Vec2>& route, float secondsPerPoint,
                                                  float& routeLength);
// The first action alone, or the actions folded from the left into two-action sequences.
FiniteTimeAction* sequenceFromArray(const std::vector<FiniteTimeAction*>& actions);

}  // namespace engine
