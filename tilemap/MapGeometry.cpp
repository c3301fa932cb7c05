/*
 * Computes the geometry that walking needs, mostly on plain values. Segment tracing collects
 * crossings with vertical and horizontal grid lines separately, merges them by their progress
 * along the segment and fills wide diagonal gaps with straight cell runs. Cell lookup depends on
 * the scene manager's current scale and unit, so its results change with the map scale. The action
 * helpers work in two steps: timed moves are built from a route, then chained into one action.
 */
#include "tilemap/MapGeometry.h"

#include <cmath>
#include <cstdlib>

#include "engine/2d/ActionSequence.h"
#include "engine/2d/ActionTransform.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {
namespace {

// Crossings of the lines x = i * size (or y = j * size when swapped) from a to b.
std::vector<CellCrossing> lineCrossings(Vec2 a, Vec2 b, float size, bool horizontal) {
    // Written for vertical lines; horizontal lines swap the axes in and out.
    const auto along = [horizontal](Vec2 p) { return horizontal ? p.y : p.x; };
    const auto across = [horizontal](Vec2 p) { return horizontal ? p.x : p.y; };
    // Both ends as cell indexes. When they match along the tested axis no line is crossed, and the
    // early return also guards the division by along(b) - along(a).
    const int i0 = static_cast<int>(along(a) / size), i1 = static_cast<int>(along(b) / size);
    const int j0 = static_cast<int>(across(a) / size), j1 = static_cast<int>(across(b) / size);
    const float ex = b.x - a.x, ey = b.y - a.y;
    std::vector<CellCrossing> out;
    if (i1 == i0) return out;
    const int step = i1 > i0 ? 1 : -1;
    // Going up, the lines are i0 + 1 to i1 and the cell entered has the line's index; going down,
    // they are i0 to i1 + 1 and the cell entered is one lower. With size 10, x from 5 to 25
    // crosses 10 and 20 into cells 1 and 2, while 25 to 5 crosses 20 and 10 into cells 1 and 0.
    for (int i = i1 > i0 ? i0 + 1 : i0; i1 > i0 ? i <= i1 : i >= i1 + 1; i += step) {
        const float u = static_cast<float>(i) * size;
        const float v = static_cast<float>(across(a) + static_cast<double>(across(b) - across(a)) /
                                                           (along(b) - along(a)) * (u - along(a)));
        int line = i1 > i0 ? i : i - 1;
        int cell = static_cast<int>(v / size);
        // A crossing exactly on a grid corner belongs to the lower cell when the segment is
        // heading down the other axis.
        if (static_cast<float>(cell) * size == v && j1 < j0) --cell;
        CellCrossing c;
        c.x = horizontal ? v : u;
        c.y = horizontal ? u : v;
        c.cellX = horizontal ? cell : line;
        c.cellY = horizontal ? line : cell;
        // Progress from 0 to 1, averaged over both axes. On a segment parallel to an axis one term
        // is 0/0 and t is not a number, but then the other crossing list is empty and no t is
        // compared.
        c.t = (std::fabs((c.y - a.y) / ey) + std::fabs((c.x - a.x) / ex)) * 0.5f;
        out.push_back(c);
    }
    return out;
}

}  // namespace

bool getCellsOnSegment(Vec2 a, Vec2 b, float size, std::vector<CellCrossing>& out) {
    const std::vector<CellCrossing> vertical = lineCrossings(a, b, size, false);
    const std::vector<CellCrossing> horizontal = lineCrossings(a, b, size, true);
    std::vector<CellCrossing> taken;
    const auto take = [&taken](const CellCrossing& c) {
        // Successive crossings into the same cell are recorded once.
        if (taken.empty() || taken.back().cellX != c.cellX || taken.back().cellY != c.cellY) taken.push_back(c);
    };
    std::size_t v = 0, h = 0;
    while (v < vertical.size() && h < horizontal.size()) {
        if (horizontal[h].t < vertical[v].t) {
            take(horizontal[h++]);
        } else {
            // Equal progress means the segment passes through a grid corner. From (5,5) to (15,15)
            // with size 10, both lists cross at (10,10) into cell (1,1), so the horizontal record
            // is skipped.
            if (!(vertical[v].t < horizontal[h].t)) ++h;  // equal: the vertical record stands for both
            take(vertical[v++]);
        }
    }
    for (; v < vertical.size(); ++v) take(vertical[v]);
    for (; h < horizontal.size(); ++h) take(horizontal[h]);

    const std::size_t before = out.size();
    MapCell previous{static_cast<int>(a.x / size), static_cast<int>(a.y / size)};
    for (const CellCrossing& c : taken) {
        // Inserted cells carry just their indexes and the filled mark; their x, y and t stay 0 and
        // must not be read as positions.
        for (const MapCell& gap : getStraightCellPath(previous.first, previous.second, c.cellX, c.cellY)) {
            CellCrossing filled;
            filled.cellX = gap.first;
            filled.cellY = gap.second;
            filled.filled = 1;
            out.push_back(filled);
        }
        out.push_back(c);
        previous = {c.cellX, c.cellY};
    }
    // Results are appended, so success is judged against the size on entry and not by whether out
    // is empty.
    return out.size() > before;
}

// From (0,0) to (2,2) it gives (1,0), (2,0), (2,1). Neighbouring cells, diagonal ones included,
// need no filling.
std::vector<MapCell> getStraightCellPath(int x0, int y0, int x1, int y1) {
    std::vector<MapCell> cells;
    if (std::abs(x1 - x0) < 2 || std::abs(y1 - y0) < 2) return cells;
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    for (int x = x0 + sx; x != x1 + sx; x += sx) cells.emplace_back(x, y0);
    for (int y = y0 + sy; y != y1; y += sy) cells.emplace_back(x1, y);
    return cells;
}

// Nearly vertical and nearly horizontal lines are handled apart, which also avoids dividing by a
// tiny difference. From (0,0) towards (3,4) with d = 10, k is 0.75 and h is 8, giving (6,8). If
// both points coincide, the result lies at a.y - d.
Vec2 pointTowards(Vec2 a, Vec2 b, float d) {
    if (std::fabs(a.x - b.x) <= 0.01f) return {a.x, a.y < b.y ? a.y + d : a.y - d};
    if (std::fabs(a.y - b.y) <= 0.01f) return {b.x > a.x ? a.x + d : a.x - d, a.y};
    const float k = (b.x - a.x) / (b.y - a.y);
    float h = d / std::sqrt(k * k + 1);
    if (b.y < a.y) h = -h;
    return {a.x + h * k, a.y + h};
}

std::vector<Vec2> intersectCircleSegment(Vec2 c, float r, Vec2 p, Vec2 q, IntersectKind kind) {
    std::vector<Vec2> points;
    // A segment accepts values between its two ends; a ray accepts those on q's side of p, however
    // far.
    const auto keep = [&](float value, float from, float to) {
        if (kind == IntersectKind::kSegment) return value >= std::min(from, to) && value <= std::max(from, to);
        return (value - from) * (to - from) >= 0;
    };
    if (p.x != q.x) {
        const float k = (q.y - p.y) / (q.x - p.x);
        // The line y = kx + b put into the circle's equation leaves a quadratic in x. A negative
        // discriminant means the line misses the circle; a zero one yields the same point twice.
        const float b = q.y - q.x * k;
        const float qa = k * k + 1, qb = 2 * (k * (b - c.y) - c.x), qc = c.x * c.x + (b - c.y) * (b - c.y) - r * r;
        const float disc = qb * qb - 4 * qa * qc;
        if (disc < 0) return points;
        const float root = std::sqrt(disc);
        // The larger x comes first whatever the direction from p to q. getTrackApproachPoint uses
        // the first point, so this order affects its result.
        for (const float x : {(-qb + root) / (2 * qa), (-qb - root) / (2 * qa)})
            if (keep(x, p.x, q.x)) points.push_back({x, k * x + b});
        return points;
    }
    const float e = r * r - (p.x - c.x) * (p.x - c.x);
    if (e < 0) return points;
    // On vertical lines the y values are cut to whole numbers, unlike the sloped case above.
    for (const float y : {std::trunc(c.y + std::sqrt(e)), std::trunc(c.y - std::sqrt(e))})
        if (keep(y, p.y, q.y)) points.push_back({p.x, y});
    return points;
}

// With scale 2 and unit 32, x = 200 gives column 3. The cast cuts towards zero, so column 0 also
// takes positions less than one cell to the left of the origin.
MapCell mapCellOf(Vec2 position) {
    const CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    const float scale = settings->getMapScale();
    const auto unit = static_cast<float>(settings->getMapUnit());
    return {static_cast<int>(position.x / scale / unit), static_cast<int>(position.y / scale / unit)};
}

// Only the signs of the differences count: (1,0) reads row 2, column 1 and gives 7.
int stepCode(int a, int b) {
    static constexpr int kCodes[3][3] = {{1, 5, 2}, {4, -1, 6}, {0, 7, 3}};
    const auto index = [](int d) { return d < 0 ? 0 : d == 0 ? 1 : 2; };
    return kCodes[index(a)][index(b)];
}

int fineDirection(float u, float v) {
    // The angle in ten-thousandths of a radian. For east (1,0) it is 15707; 8831 - 15707 = -6876,
    // divided by 1962 gives -3, and masking with 31 turns that into 29.
    const int angle = static_cast<int>(std::atan2(u, -v) * 10000);
    return ((8831 - angle) % 62800 / 1962) & 31;
}

int coarseDirection(float u, float v, int current) {
    // A purely horizontal vector has no ratio u / v. With no movement at all the current direction
    // is kept if it is a valid 0 to 7, otherwise 0 is used.
    if (v == 0) {
        if (u > 0) return 4;
        if (u < 0) return 3;
        return current >= 0 && current <= 7 ? current : 0;
    }
    const float r = u / v;
    // Five bands of the slope, read from one table for upward and another for downward vectors
    // because the sign of the ratio flips with v. For (1,-1) the ratio is -1, band 3, and kDown
    // gives 7.
    const int band = r > 2 ? 0 : r > 0.5f ? 1 : r > -0.5f ? 2 : r > -2 ? 3 : 4;
    static constexpr int kUp[5] = {4, 2, 1, 0, 3}, kDown[5] = {3, 5, 6, 7, 4};
    return v > 0 ? kUp[band] : kDown[band];
}

std::vector<FiniteTimeAction*> buildMoveToActions(Vec2 start, const std::vector<Vec2>& route, float secondsPerPoint,
                                                  float& routeLength) {
    std::vector<FiniteTimeAction*> moves;
    moves.reserve(route.size() + 2);
    Vec2 from = start;
    for (const Vec2& point : route) {
        const double dx = point.x - from.x, dy = point.y - from.y;
        const auto d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        routeLength += d;
        // The duration grows with the segment's length, so the mover keeps one speed over short
        // and long legs. A point equal to the previous one gives a move of zero duration.
        moves.push_back(MoveTo::create(d * secondsPerPoint, {point.x, point.y, 0}));
        from = point;
    }
    return moves;
}

FiniteTimeAction* sequenceFromArray(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    FiniteTimeAction* chain = actions.front();
    // Three actions a, b, c become ((a, b), c), so they run in the order of the array.
    for (std::size_t i = 1; i < actions.size(); ++i) chain = Sequence::createWithTwoActions(chain, actions[i]);
    return chain;
}

}  // namespace engine
