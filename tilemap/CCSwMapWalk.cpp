// Walk requests and the points where walks that stop short of their target end.
#include <cmath>

#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapHold.h"
#include "tilemap/MapRoute.h"

namespace engine {
namespace {

// Squared length, enough for comparing distances without a root.
float squared(Vec2 d) { return d.x * d.x + d.y * d.y; }

// Diagonals first, then the straight steps. The order matters: getTrackApproachPoint lets a later
// entry win when scores are equal.
constexpr int kBaseDirections[8][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}};

}  // namespace

// Without a block grid no position counts as free.
bool CCSwMap::isFreeAt(Vec2 position) const {
    const MapCell cell = mapCellOf(position);
    return block_ && block_->isWalkable(cell.first, cell.second);
}

// Shared body of walkTo and walkToTrack: moves the target to a free cell, finds or creates the
// node's mover and hands both to the callback, with a flag telling whether the mover is the hero.
template <class Walk>
bool CCSwMap::requestWalk(Node* node, Vec2 target, bool global, int blockIndex, Walk walk) {
    if (!node || !block_) return false;
    // Walking can raise script events that remove the map, and the grid is still reset through
    // block_ after the callback.
    MapHold hold(this);
    // The free-cell search and the walk below work on this grid. Once it is chosen, every path
    // must reach the reset to grid 0, so do not add a return in between.
    block_->setCurrentGrid(blockIndex);
    const CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    const float cell = settings->getCellSize();
    const Rect view = getVisibleRect();
    // The view in whole cells. With cells of 32, an origin of 100 and a width of 960 become 3 and
    // 30, so columns 3 to 33 pass, the last one included.
    const Rect cells(std::trunc(view.origin.x / cell), std::trunc(view.origin.y / cell), std::trunc(view.size.width / cell),
                     std::trunc(view.size.height / cell));
    // A global walk may end up to 100 steps from the target, in view or not; other walks look 30
    // steps far and stay within the visible cells.
    const Vec2 goal = findNearestFreeCell(target, global ? 100 : 30, global ? nullptr : &cells);
    CCMoveObjProxy* mover = findMover(node);
    if (!mover && addMover(node)) mover = findMover(node);
    const bool walked = mover && walk(mover, goal, mover == hero_);
    block_->setCurrentGrid(0);
    return walked;
}

// Movers other than the hero are always walked with the global flag set; the caller's value still
// decides how the goal cell was searched.
bool CCSwMap::walkTo(Node* node, Vec2 target, float speed, Node* tracked, float stopDistance, bool global, bool force,
                     int blockIndex) {
    return requestWalk(node, target, global, blockIndex, [&](CCMoveObjProxy* mover, Vec2 goal, bool hero) {
        if (!hero) return mover->walkTo(goal, speed, tracked, stopDistance, true, force, nullptr, nullptr);
        // Collected apart from heroRoute_, so a refused walk leaves the hero's previous route
        // untouched.
        std::vector<MapCell> cells;
        if (!mover->walkTo(goal, speed, tracked, stopDistance, global, force, nullptr, &cells)) return false;
        heroRoute_ = std::move(cells);
        return true;
    });
}

// Like walkTo, but hands the route's cells to the caller and leaves heroRoute_ alone. The success
// flag is dropped, so the returned cells are the caller's sole result.
std::vector<MapCell> CCSwMap::walkToTrack(Node* node, Vec2 target, float speed, Node* tracked, float stopDistance,
                                          bool global, bool force, int blockIndex) {
    std::vector<MapCell> cells;
    requestWalk(node, target, global, blockIndex, [&](CCMoveObjProxy* mover, Vec2 goal, bool hero) {
        std::vector<Vec2> points;
        return mover->walkTo(goal, speed, tracked, stopDistance, hero ? global : true, force, &points, &cells);
    });
    return cells;
}

// Searches outwards in diamonds, where ring r holds the cells with column and row distances adding
// up to r. The target's own cell is accepted without the view test. A position outside the grid,
// or a search without a hit, returns the position unchanged, so the result is not certain to be
// free.
Vec2 CCSwMap::findNearestFreeCell(Vec2 position, int radius, const Rect* cells) const {
    int cx, cy;
    if (!block_ || !block_->positionToCell(position, cx, cy)) return position;
    if (block_->isWalkable(cx, cy)) return cellToMapPosition(cx, cy);
    const auto fits = [&](int x, int y) {
        if (!block_->isWalkable(x, y)) return false;
        if (!cells) return true;
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        return fx >= cells->getMinX() && fx <= cells->getMaxX() && fy >= cells->getMinY() && fy <= cells->getMaxY();
    };
    for (int r = 1; r <= radius; ++r) {
        for (int k = 0; k <= r; ++k) {
            // The four mirror images of one offset: for r = 2 and k = 1 these are the cells one
            // column and one row away. At k = 0 and k = r they coincide in pairs, which merely
            // repeats a test.
            const int candidates[4][2] = {{cx + k, cy + r - k}, {cx + k, cy - r + k}, {cx - k, cy + r - k}, {cx - k, cy - r + k}};
            for (const auto& c : candidates)
                if (fits(c[0], c[1])) return cellToMapPosition(c[0], c[1]);
        }
    }
    return position;
}

// A tracked node with a mover is approached along its route; otherwise the walker stops short on
// the straight line. A missing walker counts as standing at the origin.
Vec2 CCSwMap::getApproachPoint(const Node* walker, Vec2 target, float distance, const Node* tracked) const {
    if (const CCMoveObjProxy* mover = findMover(tracked)) return getTrackApproachPoint(target, distance, mover);
    return getStaticApproachPoint(walker ? walker->getPosition() : Vec2{}, target, distance);
}

Vec2 CCSwMap::getStaticApproachPoint(Vec2 from, Vec2 target, float x) const {
    if (x <= 0) return target;
    const float gap = squared(target - from);
    // Already within the distance, so the walker stays. This also keeps gap above zero for the
    // division below.
    if (x * x >= gap) return from;
    // From (0,0) to (100,0) with x = 30 the factor is 0.7 and the walker stops at (70,0).
    const Vec2 s = from + (target - from) * (1 - x / std::sqrt(gap));
    if (isFreeAt(s) || !block_) return s;

    const int lastColumn = block_->getWidth() - 1, lastRow = block_->getHeight() - 1;
    const auto clamp = [](int v, int last) { return std::min(std::max(v, 0), last); };
    const MapCell low = mapCellOf({target.x - x, target.y - x}), high = mapCellOf({target.x + x, target.y + x});
    const int x0 = clamp(low.first, lastColumn), x1 = clamp(high.first, lastColumn);
    const int y0 = clamp(low.second, lastRow), y1 = clamp(high.second, lastRow);
    // Starting from the target means a free cell is taken only if its centre is nearer to the
    // walker than the target is. If none is, the target itself is returned.
    Vec2 best = target;
    const auto consider = [&](int column, int row) {
        if (!block_->isWalkable(column, row)) return;
        const Vec2 centre = cellToMapPosition(column, row);
        if (squared(centre - from) < squared(best - from)) best = centre;
    };
    // Scans the box ring by ring from its edge inwards. The comparison in consider is strict, so
    // among equally near cells the one met first, on the outer ring, is kept.
    const int n = std::max((x1 - x0) / 2, (y1 - y0) / 2);
    for (int k = 0; k <= n; ++k) {
        const int l = x0 + k, r = x1 - k, b = y0 + k, t = y1 - k;
        for (int c = l; c <= r; ++c) consider(c, b);
        for (int w = b; w <= t; ++w) consider(r, w);
        for (int c = l; c <= r; ++c) consider(c, t);
        for (int w = b; w <= t; ++w) consider(l, w);
    }
    return best;
}

// Looks for the place where the tracked mover's route comes within x of its end, so the walker
// waits on the path the mover will take. Failing that, it picks one of eight points around the
// target, then adjusts the result until it is free.
Vec2 CCSwMap::getTrackApproachPoint(Vec2 target, float x, const CCMoveObjProxy* tracked) const {
    if (x <= 0) return target;
    const std::vector<Vec2>& route = tracked->getRoute();
    const std::size_t m = route.size();
    const Vec2 anchor = m >= 1 ? route[m - 1] : tracked->getPosition();
    bool found = false;
    Vec2 s;
    if (m >= 2) {
        Vec2 p = route[m - 1];
        // Goes back from the route's end. For the route (0,0), (100,0), (100,50) and x = 80, the
        // last leg is too short; the next one meets the circle around (100,50) at about (37.5,0).
        // The earliest leg is taken as a ray, so it may be hit beyond the route's first point.
        for (std::size_t i = 1; i <= m - 1; ++i) {
            const Vec2 q = route[m - 1 - i];
            const IntersectKind kind = i == m - 1 ? IntersectKind::kRay : IntersectKind::kSegment;
            const std::vector<Vec2> points = intersectCircleSegment(route[m - 1], x, p, q, kind);
            if (!points.empty()) {
                // A hit at exactly the origin counts as no hit and leads to the eight directions
                // below.
                if (points.front() == Vec2{0, 0}) break;
                s = points.front();
                found = true;
                break;
            }
            p = q;
        }
    }
    if (!found) {
        Vec2 candidates[8];
        bool free[8];
        for (int d = 0; d < 8; ++d) {
            Vec2 step(static_cast<float>(kBaseDirections[d][0]), static_cast<float>(kBaseDirections[d][1]));
            // Normalised so that diagonal candidates lie x from the target too, and not 1.41 times
            // as far.
            step = step * (1.0f / std::sqrt(squared(step)));
            candidates[d] = target + step * x;
            free[d] = isFreeAt(candidates[d]);
        }
        const Vec2 w = tracked->getPosition();
        // The cosine of the angle at the target between the candidate and the mover: 1 means the
        // same side, -1 the opposite one. Coinciding points give 1, which avoids a division by
        // zero.
        const auto score = [&](Vec2 k) {
            if (k == target || w == target) return 1.0f;
            const Vec2 a = k - target, b = w - target;
            return (a.x * b.x + a.y * b.y) / (std::sqrt(squared(a)) * std::sqrt(squared(b)));
        };
        int choice = -1;
        for (int d = 0; d < 8; ++d)
            if (free[d] && (choice < 0 || score(candidates[d]) >= score(candidates[choice]))) choice = d;
        // No candidate is free. One is still chosen by score, because it gives the line along
        // which the factors below search.
        if (choice < 0) {
            choice = 7;
            for (int d = 1; d < 8; ++d)
                if (score(candidates[d]) >= score(candidates[choice])) choice = d;
        }
        s = candidates[choice];
    }
    if (isFreeAt(s)) return s;
    // Slides the point along its line from the anchor, smallest changes first: a point 100 away is
    // tried at 75, 125, 50, 150, 25 and 175. The anchor is the last resort and is returned
    // untested.
    for (const float f : {0.75f, 1.25f, 0.5f, 1.5f, 0.25f, 1.75f}) {
        const Vec2 p = anchor + (s - anchor) * f;
        if (isFreeAt(p)) return p;
    }
    return anchor;
}

}  // namespace engine
