/*
 * Finds walking routes over the block grid and returns them as a few points rather than as cells.
 * findRoute runs searchRoute, which tries a straight line first and otherwise a best-first search
 * over cells. The cells found are reduced to turning points, which lookAhead thins out by line
 * tests before removeLoops, if enabled, cuts detours that return to the same spot. Open nodes live
 * in a binary heap plus a table by cell, and both must be changed together, as pushOpenNode and
 * popOpenNode do.
 */
#include "tilemap/MapRoute.h"

#include <cmath>
#include <map>

#include "tilemap/Array2D.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {

// Starts at 1 for each findRoute and then counts the cells expanded, so a route found by the
// straight-line test leaves it at 1.
int routeSearchExpansions = 0;

// One row for each result of directionIndex. A row begins with the step that continues in that
// direction and ends with the opposite one. The order shapes the route, because a cell keeps the
// parent that opened it first.
const std::array<NeighbourOrder, 8> g_astarNeighbourOrder = {{
    {{{1, -1}, {0, -1}, {1, 0}, {-1, -1}, {1, 1}, {-1, 0}, {0, 1}, {-1, 1}}},
    {{{-1, -1}, {-1, 0}, {0, -1}, {-1, 1}, {1, -1}, {0, 1}, {1, 0}, {1, 1}}},
    {{{-1, 1}, {0, 1}, {-1, 0}, {1, 1}, {-1, -1}, {1, 0}, {0, -1}, {1, -1}}},
    {{{1, 1}, {1, 0}, {0, 1}, {1, -1}, {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}}},
    {{{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {0, 1}}},
    {{{-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {1, 0}}},
    {{{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {-1, -1}, {0, -1}}},
    {{{1, 0}, {1, -1}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {-1, 0}}},
}};

// g adds 1 for a straight step and 1.41 for a diagonal one; h is the straight distance to the goal
// in cells. For cell (1,1) opened from (0,0) with the goal at (3,4), g is 1.41 and h 3.61. The
// cost is stored apart and enters through keyOf, not through f.
void AStarItem::init(int cellX, int cellY, AStarItem* from, const AStarItem* goal, float cellCost) {
    x = cellX;
    y = cellY;
    parent = from;
    cost = cellCost;
    g = 0;
    if (from) {
        const bool diagonal = from->x != x && from->y != y;
        g = from->g + (diagonal ? std::sqrt(2.0f) : 1.0f);
    }
    h = 0;
    if (goal) {
        const float dx = static_cast<float>(goal->x - x), dy = static_cast<float>(goal->y - y);
        h = std::sqrt(dx * dx + dy * dy) + goal->h;
    }
    f = h + g;
}

Vec2 cellToMapPosition(int column, int row) {
    const CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    const double size = static_cast<double>(settings->getMapScale()) * settings->getMapUnit();
    // With a size of 32, cell 2 has its centre at 80 and cell -1 at -48. Negative cells go half a
    // cell further down to match the cut towards zero in mapCellOf.
    const auto centre = [size](int cell) { return static_cast<float>((cell + (cell >= 0 ? 0.5 : -0.5)) * size); };
    return {centre(column), centre(row)};
}

namespace {

// Opened cells share one large cost, which shifts their keys without ranking them. It does coarsen
// them: near 320032 a float moves in steps of 1/32, so nearly equal f values become ties that
// before settles by the smaller column. Removing the cost can therefore change routes.
float keyOf(const AStarItem* item) { return item->f + item->cost; }

// a leaves the list before b.
bool before(const AStarItem* a, const AStarItem* b) {
    const float ka = keyOf(a), kb = keyOf(b);
    return ka < kb || (ka == kb && a->x < b->x);
}

// Line-test conversion: no bounds test, the caller tests.
void lineCell(Vec2 p, int& column, int& row) {
    CCSwMapSceneManager::getInstance()->clientToServer(p.x, p.y, column, row);
}

// Direction index from the previous expanded cell to the next, by the signs of the step.
int directionIndex(int dx, int dy) {
    // Uses signs alone, since cells expanded one after the other need not be neighbours. No step
    // at all, as for the start cell, gives 6.
    if (dx < 0) return dy < 0 ? 1 : dy == 0 ? 5 : 2;
    if (dx == 0) return dy < 0 ? 4 : 6;
    return dy < 0 ? 0 : dy == 0 ? 7 : 3;
}

void appendUnlessLast(std::vector<int>& list, int index) {
    if (list.empty() || list.back() != index) list.push_back(index);
}

}  // namespace

// Parents are shifted down until the item's place is found, so it is written once. Its table slot
// tells the search that the cell is already open.
void pushOpenNode(AStarItem* item, std::vector<AStarItem*>& open, Array2D<AStarItem*>& openTable) {
    std::size_t i = open.size();
    open.push_back(item);
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!before(item, open[parent])) break;
        open[i] = open[parent];
        i = parent;
    }
    open[i] = item;
    openTable.at(item->x, item->y) = item;
}

// The list must not be empty. The last node refills the hole at the top by moving down past its
// smaller children, and clearing the table slot marks the cell as no longer open.
AStarItem* popOpenNode(std::vector<AStarItem*>& open, Array2D<AStarItem*>& openTable) {
    AStarItem* top = open.front();
    AStarItem* last = open.back();
    open.pop_back();
    if (!open.empty()) {
        std::size_t i = 0;
        const std::size_t n = open.size();
        for (;;) {
            std::size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && before(open[child + 1], open[child])) ++child;
            if (!before(open[child], last)) break;
            open[i] = open[child];
            i = child;
        }
        open[i] = last;
    }
    openTable.at(top->x, top->y) = nullptr;
    return top;
}

const NeighbourOrder& MapRoute::getNeighbourOrder(int direction) {
    return g_astarNeighbourOrder[direction >= 0 && direction < 8 ? direction : 0];
}

namespace {
// With a cell width of 32 and a scale of 1 this is 320032 beside a free neighbour and 32
// otherwise.
float cellCost(int cellWidth, bool hasFreeNeighbour, float mapScale) {
    const float extra = hasFreeNeighbour ? 10000.0f : 0.0f;
    return static_cast<float>(cellWidth) * (extra + 1) * mapScale;
}

// The current grid read directly in the search's inner loop.
struct WalkableCells {
    // Keeps a raw pointer to the current grid's bytes, so the grid must not be switched or rebuilt
    // while the object is in use. Without cells nothing counts as walkable.
    explicit WalkableCells(const CCSwMapBlock& grid)
        : cells(grid.currentCells()), width(grid.getWidth()), height(grid.getHeight()) {}
    bool operator()(int x, int y) const {
        return cells && x >= 0 && y >= 0 && x < width && y < height &&
               !CCSwMapBlock::isSetByte(cells[static_cast<std::size_t>(y) * width + x]);
    }
    const std::uint8_t* cells;
    int width, height;
};
}  // namespace

float MapRoute::getCellCost(int x, int y) const {
    return cellCost(grid_.getCellWidth(), grid_.getFreeNeighbourMask(x, y) != 0, mapScale_);
}

// Samples the line in steps of less than one unit on either axis, both ends left out. For a
// difference of (10,4), n is 11 and ten points are tested. A line of no length has no samples and
// counts as clear.
bool MapRoute::isSegmentClear(Vec2 a, Vec2 b) const {
    const Vec2 d = b - a;
    const int n = std::max(static_cast<int>(std::fabs(d.x)), static_cast<int>(std::fabs(d.y))) + 1;
    const Vec2 step(static_cast<float>(static_cast<double>(d.x) / n), static_cast<float>(static_cast<double>(d.y) / n));
    for (int i = 1; i < n; ++i) {
        int column, row;
        lineCell(a + step * static_cast<float>(i), column, row);
        if (!grid_.isWalkable(column, row)) return false;
    }
    return true;
}

// Tests the line itself and two parallels 2 units to either side, so a route does not scrape along
// blocked cells. Within a single cell the middle line is enough.
bool MapRoute::isLineWalkable(Vec2 a, Vec2 b) const {
    if (!isSegmentClear(a, b)) return false;
    int ax, ay, bx, by;
    lineCell(a, ax, ay);
    lineCell(b, bx, by);
    if (ax == bx && ay == by) return true;
    Vec2 offset;
    if (std::fabs(a.x - b.x) <= 0.01f) {
        offset = {2, 0};
    } else if (std::fabs(a.y - b.y) <= 0.01f) {
        offset = {0, 2};
    } else {
        const Vec2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // The line's normal, stretched to 2 units: a difference of (30,40) has length 50 and gives
        // (-1.6,1.2).
        offset = Vec2(-d.y, d.x) * (2.0f / length);
    }
    return isSegmentClear(a - offset, b - offset) && isSegmentClear(a + offset, b + offset);
}

// Tries eight directions at distances 1 to 4, not whole rings. A corner cell also needs the two
// cells that share its row or column with the goal: from (10,10), cell (11,11) requires (10,11)
// and (11,10) free. On failure the goal stays unchanged.
bool MapRoute::moveGoal(int& goalX, int& goalY) const {
    const auto free = [this](int x, int y) { return grid_.isWalkable(x, y); };
    for (int r = 1; r <= 4; ++r) {
        static constexpr int kCorners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        for (const auto& c : kCorners) {
            const int x = goalX + c[0] * r, y = goalY + c[1] * r;
            if (free(x, y) && free(goalX, y) && free(x, goalY)) {
                goalX = x;
                goalY = y;
                return true;
            }
        }
        static constexpr int kSides[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        for (const auto& s : kSides) {
            const int x = goalX + s[0] * r, y = goalY + s[1] * r;
            if (free(x, y)) {
                goalX = x;
                goalY = y;
                return true;
            }
        }
    }
    return false;
}

// Appends to route just before returning true, so a failed search leaves it untouched. Both
// positions must lie on the grid and the start cell must be free; a blocked goal is replaced by
// moveGoal.
bool MapRoute::searchRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area) const {
    int startX, startY, goalX, goalY;
    if (!grid_.positionToCell(start, startX, startY) || !grid_.positionToCell(goal, goalX, goalY)) return false;
    if (!grid_.isWalkable(startX, startY)) return false;
    if (startX == goalX && startY == goalY) return false;
    if (!grid_.isWalkable(goalX, goalY) && !moveGoal(goalX, goalY)) return false;
    // Asked again because moveGoal may have moved the goal onto the start cell.
    if (startX == goalX && startY == goalY) return false;

    int x0 = 0, y0 = 0, x1 = grid_.getWidth(), y1 = grid_.getHeight();
    if (area) {
        int cx, cy;
        // A corner of the area that lies off the grid leaves the grid's own limit on that side.
        // The end column and row are excluded by inside.
        if (grid_.positionToCell(area->origin, cx, cy)) x0 = cx, y0 = cy;
        if (grid_.positionToCell(area->origin + Vec2(area->size.width, area->size.height), cx, cy)) x1 = cx, y1 = cy;
    }
    const auto inside = [&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };

    // This shortcut comes before any use of the area, which limits the cell search alone.
    if (isLineWalkable(start, goal)) {
        route.push_back(cellToMapPosition(goalX, goalY));
        return true;
    }

    // Records live in one arena for the call. A cell is opened at most once, so the arena never
    // outgrows one record per cell of the rectangle and its addresses stay put.
    std::vector<AStarItem> records;
    records.reserve(static_cast<std::size_t>(std::max(x1 - x0, 0)) * static_cast<std::size_t>(std::max(y1 - y0, 0)));
    Array2D<AStarItem*> openTable(x0, y0, x1, y1), closedTable(x0, y0, x1, y1);
    std::vector<AStarItem*> open;
    AStarItem goalItem;
    goalItem.x = goalX;
    goalItem.y = goalY;
    AStarItem* end = nullptr;
    // A start outside the area leaves the open list empty, so the search ends at once without a
    // route.
    if (inside(startX, startY)) {
        records.emplace_back().init(startX, startY, nullptr, &goalItem, getCellCost(startX, startY));
        pushOpenNode(&records.back(), open, openTable);
    }
    // A cell opened from a neighbour has that neighbour free, so its cost is the one with a
    // free neighbour; no need to look at its mask.
    const float openedCost = cellCost(grid_.getCellWidth(), true, mapScale_);
    const WalkableCells walkable(grid_);
    int previousX = startX, previousY = startY;
    int expanded = 0;
    while (!open.empty()) {
        AStarItem* e = popOpenNode(open, openTable);
        if (e->x == goalX && e->y == goalY) {
            end = e;
            break;
        }
        routeSearchExpansions = ++expanded;
        const int direction = directionIndex(e->x - previousX, e->y - previousY);
        previousX = e->x;
        previousY = e->y;
        closedTable.at(e->x, e->y) = e;
        // Neighbours are tried in an order led by the step between the last two expanded cells.
        for (const auto& [dx, dy] : getNeighbourOrder(direction)) {
            const int nx = e->x + dx, ny = e->y + dy;
            if (!inside(nx, ny) || !walkable(nx, ny)) continue;
            // A diagonal step needs both cells beside it free, so routes do not cut the corners of
            // obstacles.
            if (dx != 0 && dy != 0 && (!walkable(e->x, ny) || !walkable(nx, e->y))) continue;
            // A cell already seen keeps its first parent even if a shorter way to it turns up
            // later. That holds each cell to a single record, on which the reserved size depends:
            // if the vector grew, the parent pointers would dangle.
            if (closedTable.at(nx, ny) || openTable.at(nx, ny)) continue;
            records.emplace_back().init(nx, ny, e, &goalItem, openedCost);
            pushOpenNode(&records.back(), open, openTable);
        }
    }
    if (!end) return false;

    // Turning points, from the goal back to the first turn after the start.
    std::vector<Vec2> points;
    const float cellW = static_cast<float>(grid_.getCellWidth()) * grid_.getScaleX();
    const float cellH = static_cast<float>(grid_.getCellHeight()) * grid_.getScaleX();
    int lastDx = 0, lastDy = 0;
    bool first = true;
    // Records a cell where the step leading into it differs from the step after it. For the cells
    // (0,0), (1,0), (2,0), (3,1) this gives (3,1) and (2,0). The start is left out because it has
    // no parent.
    for (const AStarItem* r = end; r->parent; r = r->parent) {
        const int dx = r->x - r->parent->x, dy = r->y - r->parent->y;
        if (first || dx != lastDx || dy != lastDy)
            points.emplace_back((static_cast<float>(r->x) + 0.5f) * cellW, (static_cast<float>(r->y) + 0.5f) * cellH);
        first = false;
        lastDx = dx;
        lastDy = dy;
    }
    // So few points go straight into travel order, without line tests.
    if (points.size() <= 2) {
        route.insert(route.end(), points.rbegin(), points.rend());
        return true;
    }
    lookAhead(points, route);
    return true;
}

// The points come goal first, so walking the indexes down to 0 yields travel order. From each kept
// point it looks ahead until the line is blocked and keeps the last one seen: if 9 sees 8 and 7
// but not 6, it goes on from 7.
void MapRoute::lookAhead(const std::vector<Vec2>& points, std::vector<Vec2>& route) const {
    std::vector<int> kept{static_cast<int>(points.size()) - 1};
    int anchor = kept.front();
    while (anchor != 0) {
        for (int j = 1;; ++j) {
            const bool visible = isLineWalkable(points[anchor], points[anchor - j]);
            if (anchor - j == 0) {
                // The goal is always kept. If it cannot be seen from the anchor, the point before
                // it is kept as well; when that point is the anchor itself, appendUnlessLast
                // prevents a double entry.
                if (!visible) appendUnlessLast(kept, 1);
                appendUnlessLast(kept, 0);
                anchor = 0;
                break;
            }
            if (visible && j < 5) continue;
            // At most four points per step; a point that is not visible at once still
            // moves the anchor on by one, so the look-ahead always ends.
            anchor = visible ? anchor - 4 : anchor - std::max(j - 1, 1);
            appendUnlessLast(kept, anchor);
            break;
        }
    }
    for (int index : kept) route.push_back(points[index]);
}

// When the route returns to an earlier point, the repeat and all that lies between are dropped: A,
// B, C, B, D becomes A, B, D.
void MapRoute::removeLoops(std::vector<Vec2>& route) {
    using Key = std::pair<int, int>;
    // Compares positions in whole tenths of a unit, so points that differ by rounding can still
    // match.
    const auto keyOf = [](Vec2 p) { return Key{static_cast<int>(10 * p.x), static_cast<int>(10 * p.y)}; };
    std::vector<bool> kept(route.size(), true);
    std::map<Key, std::size_t> seen;
    for (std::size_t i = 0; i < route.size(); ++i) {
        const Key key = keyOf(route[i]);
        auto found = seen.find(key);
        if (found == seen.end()) {
            seen.emplace(key, i);
            continue;
        }
        kept[i] = false;
        for (std::size_t k = found->second + 1; k < i; ++k) {
            // A point dropped earlier may share its key with one that is still kept; erasing that
            // key would make the kept point unknown to later repeats.
            if (!kept[k]) continue;
            kept[k] = false;
            // Forgotten so that a later visit to this place counts as new, its earlier point being
            // gone.
            seen.erase(keyOf(route[k]));
        }
    }
    std::vector<Vec2> result;
    for (std::size_t i = 0; i < route.size(); ++i)
        if (kept[i]) result.push_back(route[i]);
    route.swap(result);
}

// The route may already hold points from the caller: new ones are added behind them, and the loop
// removal covers the whole list.
bool MapRoute::findRoute(Vec2 start, Vec2 goal, std::vector<Vec2>& route, const Rect* area) const {
    routeSearchExpansions = 1;
    const bool found = searchRoute(start, goal, route, area);
    if (found && route.size() > 2 && CCSwMapSceneManager::getInstance()->getOptimizeRoute()) removeLoops(route);
    return found;
}

}  // namespace engine
