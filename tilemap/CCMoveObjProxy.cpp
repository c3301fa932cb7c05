/*
 * Walks a script's node over a map. walkTo plans a route and runs it as one action, whose steps
 * arrive in setPosition; that scrolls the map for the hero, advances the route and updates
 * direction, shelters, cell and trail. Script handlers run in the middle of this work and may walk
 * again or take the mover off its map, so state is stored before a report and map_ is tested again
 * after some of them. stop ends a walk silently, while onMoveEnd also reports it.
 */
#include "tilemap/CCMoveObjProxy.h"

#include <sys/time.h>

#include <cmath>

#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionTransform.h"
#include "engine/base/Director.h"
#include "script/Call.h"
#include "script/PythonError.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapHold.h"
#include "tilemap/MapRoute.h"

namespace engine {
namespace {

CCSwMapSceneManager& settings() { return *CCSwMapSceneManager::getInstance(); }

MapTimeOfDay systemTimeOfDay() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    return {static_cast<int>(now.tv_sec), static_cast<int>(now.tv_usec)};
}
// Not null at any time, as setMapTimeOfDay puts the system clock in place of null; mapTimeOfDay
// calls it unchecked.
MapTimeOfDay (*g_timeOfDay)() = &systemTimeOfDay;

// Distances are compared squared, which spares the root; limits must be squared too.
float squared(Vec2 d) { return d.x * d.x + d.y * d.y; }
bool between(float value, float a, float b) { return value >= std::min(a, b) && value <= std::max(a, b); }
// For coordinates from zero up this rounds to the nearest whole point, halves upwards: 2.4 gives 2
// and 2.5 gives 3.
Vec2 rounded(Vec2 p) { return {std::trunc(p.x + 0.5f), std::trunc(p.y + 0.5f)}; }

}  // namespace

MapTimeOfDay mapTimeOfDay() { return g_timeOfDay(); }
void setMapTimeOfDay(MapTimeOfDay (*clock)()) { g_timeOfDay = clock ? clock : &systemTimeOfDay; }

// ---- CCNodeProxy ----

CCNodeProxy::CCNodeProxy(Node* target) : target_(target) {
    if (!target_) return;
    // The proxy holds a reference for its whole life; the destructor gives it back.
    target_->retain();
    Node::setPosition(target_->getPosition().x, target_->getPosition().y);
}

CCNodeProxy::~CCNodeProxy() {
    if (target_) target_->release();
}

void CCNodeProxy::moveTargetTo(Vec2 point) {
    if (target_) target_->setPosition(rounded(point));
}

void CCNodeProxy::placeAt(Vec2 point) {
    Node::setPosition(point.x, point.y);
    moveTargetTo(point);
}

// ---- CCMoveObjProxy ----

CCMoveObjProxy* CCMoveObjProxy::create(Node* target) {
    if (!target) return nullptr;
    auto* mover = new CCMoveObjProxy(target);
    mover->autorelease();
    return mover;
}

// The hero cell starts as the target's own cell, so a first step inside that cell reports nothing.
CCMoveObjProxy::CCMoveObjProxy(Node* target)
    : CCNodeProxy(target), heroCell_(target ? mapCellOf(target->getPosition()) : MapCell{}),
      trailAnchor_(getPosition()) {}

CCMoveObjProxy::~CCMoveObjProxy() {
    if (walkAction_) {
        stopAction(walkAction_);
        walkAction_->release();
    }
}

PyObject* CCMoveObjProxy::wrapper() const {
    return getTarget() ? static_cast<PyObject*>(getTarget()->getPyObject()) : nullptr;
}

void CCMoveObjProxy::raise(const char* method) { Python::callMethod(wrapper(), method, "", nullptr, "()"); }
void CCMoveObjProxy::raise(const char* method, int value) {
    Python::callMethod(wrapper(), method, "", nullptr, "(i)", value);
}

void CCMoveObjProxy::setTargetZ(float y, int extra) {
    if (!map_ || !getTarget()) return;
    // A smaller y gets a higher order and draws in front: map height 1000, y 300 and extra 1 give
    // 701.
    getTarget()->setLocalZOrder(static_cast<int>(map_->getMapSize().height - y + static_cast<float>(extra)));
}

// A mover without a route ends where it stands, so followers can ask at any time.
Vec2 CCMoveObjProxy::getRouteEnd() const { return route_.empty() ? getPosition() : route_.back(); }

void CCMoveObjProxy::stop() {
    routeIndex_ = -1;
    route_.clear();
    if (walkAction_) {
        Action* action = walkAction_;
        // Cleared before the action is stopped and released, so walkAction_ does not point at a
        // released action.
        walkAction_ = nullptr;
        stopAction(action);
        action->release();
    }
    // Forgets the last request, so the repeat filter in walkTo does not drop the next walk as a
    // repetition of this one.
    lastSeconds_ = lastMicroseconds_ = 0;
    lastTarget_ = {-10000, -1000};
}

void CCMoveObjProxy::onMoveEnd() {
    MapHold hold(this);
    lag_ = routeLength_ = 0;
    // Stopped before the report, so a walk started by the MoveEnd handler is not torn down here.
    // The trail is flushed afterwards; if that new walk has already flushed it, buildRouteCells
    // finds it empty and returns.
    stop();
    raise("MoveEnd", direction_ & 31);
    buildRouteCells();
}

bool CCMoveObjProxy::goTo(Vec2 point) {
    MapHold hold(this);
    // Read first, as the MoveEnd handler may move the mover. The trail is then anchored at this
    // old point, so the next cell report covers the jump, whereas placeAt anchors at the new point
    // and leaves the jump out.
    const Vec2 before = getPosition();
    stop();
    onMoveEnd();
    trailCounter_ = 0;
    trailAnchor_ = before;
    trail_.clear();
    Node::setPosition(point.x, point.y);
    moveTargetTo(point);
    updateShelterState(point);
    if (map_) map_->goTo(point);
    return true;
}

void CCMoveObjProxy::placeAt(Vec2 point) {
    stop();
    // Goes to the base setter, past this class's override, so the placement is not handled as a
    // step of a walk.
    Node::setPosition(point.x, point.y);
    moveTargetTo(point);
    trailCounter_ = 0;
    trailAnchor_ = point;
    trail_.clear();
    updateShelterState(point);
    setTargetZ(point.y, hero_ ? 1 : 0);
}

std::vector<FiniteTimeAction*> CCMoveObjProxy::buildChain(std::size_t from, float speed) {
    const float layerScale = map_ && map_->getFrontLayer() ? map_->getFrontLayer()->getScaleX() : 1.0f;
    // Milliseconds per unit turned into seconds: 7 ms at speed 2 and layer scale 1 give 0.0035
    // seconds per point.
    const float secondsPerPoint = static_cast<float>(timePerUnit_) / 1000.0f / speed / layerScale;
    const std::vector<Vec2> rest(route_.begin() + static_cast<std::ptrdiff_t>(from), route_.end());
    return buildMoveToActions(getPosition(), rest, secondsPerPoint, routeLength_);
}

void CCMoveObjProxy::startChain(std::vector<FiniteTimeAction*> actions) {
    // The end call is the last link of the sequence, so it runs once the moves are done and not
    // when the action is stopped early.
    actions.push_back(CallFunc::create([this] { onMoveEnd(); }));
    walkAction_ = sequenceFromArray(actions);
    // This reference is released by stop, setMoveSpeed or the destructor. A caller must have
    // dropped the previous action first, or its reference would be lost.
    walkAction_->retain();
    runAction(walkAction_);
}

void CCMoveObjProxy::setMoveSpeed(float speed) {
    // Without a running walk the call has no effect, and the speed is not kept for the next one.
    if (!walkAction_ || routeIndex_ < 0 || routeIndex_ >= static_cast<int>(route_.size())) return;
    Action* old = walkAction_;
    walkAction_ = nullptr;
    stopAction(old);
    old->release();
    speed_ = speed;
    // Rebuilds from the current route point on, starting at the present position, so points
    // already passed are not walked again.
    startChain(buildChain(static_cast<std::size_t>(routeIndex_), speed));
}

bool CCMoveObjProxy::walkTo(Vec2 goal, float speed, Node* tracked, float stopDistance, bool unbounded, bool force,
                            std::vector<Vec2>* points, std::vector<MapCell>* cells) {
    trackDepth_ = 0;
    if (!map_) return false;
    const Vec2 position = getPosition();
    CCMoveObjProxy* leader = tracked ? map_->findMover(tracked) : nullptr;
    Vec2 leaderEnd;
    if (leader) {
        trackDepth_ = leader->trackDepth_ + 1;
        leaderEnd = leader->getRouteEnd();
        // Close enough already: within the stop distance of the goal and within about 85 points
        // (the root of 7200) of the leader's route end.
        if (squared(position - goal) <= stopDistance * stopDistance && squared(position - leaderEnd) <= 7200)
            return false;
    }
    // Zeroed for the new route, because buildChain adds onto the length. The old values are put
    // back on the failing paths below, where the current walk goes on.
    const float keptLag = lag_, keptLength = routeLength_;
    lag_ = routeLength_ = 0;

    const MapCell goalCell = mapCellOf(goal);
    // Snapping to the cell makes two goals in one cell the same target.
    Vec2 g = cellToMapPosition(goalCell.first, goalCell.second);
    // A tracked node without a mover has no position of its own to approach: the snapped goal
    // stands for it, as when nothing is tracked.
    if (stopDistance > 0) g = map_->getApproachPoint(getTarget(), leader ? leaderEnd : g, stopDistance, tracked);

    const float s = map_->getWorldScale();
    const Size window = settings().refreshWindowSize();
    const Vec2 parent = map_->getParent() ? map_->getParent()->getPosition() : Vec2{};
    const Vec2 mapPosition = map_->getPosition();
    // The window in map coordinates: with the map at x -200, scale 2, its parent at 0 and a window
    // 800 wide, the view runs from 100 to 500.
    const Rect view(-(mapPosition.x / s + parent.x), -(mapPosition.y / s + parent.y), window.width / s,
                    window.height / s);

    const MapTimeOfDay now = mapTimeOfDay();
    // Seconds of the day's clock times 1000 pass 32 bits: the difference is taken in 64.
    const int64_t elapsed = (int64_t(now.microseconds) - lastMicroseconds_) / 1000 +
                            (int64_t(now.seconds) - lastSeconds_) * 1000;
    // Drops a repeated request: under a second old and at most 50 points off on both axes. From 10
    // s 900000 us to 11 s 100000 us is -800 + 1000 = 200 ms. A clock set back gives a negative
    // value and lets the request through, as do force and approaching a tracked node.
    if (elapsed >= 0 && elapsed < 1000 && (!tracked || stopDistance <= 0) && !force &&
        std::fabs(g.x - lastTarget_.x) <= 50 && std::fabs(g.y - lastTarget_.y) <= 50) {
        lag_ = keptLag;
        routeLength_ = keptLength;
        return false;
    }
    // Stored before the search, so repeating a request whose search failed is filtered as well.
    lastSeconds_ = now.seconds;
    lastMicroseconds_ = now.microseconds;
    lastTarget_ = g;

    std::vector<Vec2> route;
    bool found;
    // The leader's own search was long and the leader is no farther away than the goal: search
    // just to the leader and append its route instead of repeating the long search.
    if (leader && leader->lastExpansions_ > mapGlobals().routeTimeout &&
        squared(position - g) >= squared(position - leader->getPosition())) {
        found = map_->findRoute(position, leader->getPosition(), route, nullptr);
        if (found) route.insert(route.end(), leader->route_.begin(), leader->route_.end());
    } else {
        // The view grown by half its size on each side: 100 to 500 becomes -100 to 700. A hero
        // that is not approaching a tracked node searches the plain view.
        const Rect doubled(view.origin.x - view.size.width / 2, view.origin.y - view.size.height / 2,
                           view.size.width * 2, view.size.height * 2);
        const Rect* area = unbounded ? nullptr : (hero_ && !(tracked && stopDistance > 0)) ? &view : &doubled;
        found = map_->findRoute(position, g, route, area);
    }
    if (!found) {
        lag_ = keptLag;
        routeLength_ = keptLength;
        lastExpansions_ = 0;
        return false;
    }

    lastExpansions_ = static_cast<unsigned>(routeSearchExpansions);
    // No direction matches this, so the first step of the walk reports its direction even if it is
    // the old one.
    direction_ = -1;
    // stop wipes the request that the filter has just stored, so it is carried across the call.
    const int seconds = lastSeconds_, microseconds = lastMicroseconds_;
    const Vec2 target = lastTarget_;
    stop();
    lastSeconds_ = seconds;
    lastMicroseconds_ = microseconds;
    lastTarget_ = target;
    MapHold hold(this);
    // Reports the old walk's trail before the new route is in place.
    buildRouteCells();
    if (!map_) return false;  // the report's handler took the mover off its map
    segmentStart_ = getPosition();
    routeIndex_ = 0;
    route_ = std::move(route);
    if ((points || cells) && !route_.empty()) {
        const auto emit = [&](Vec2 p) {
            if (points) points->push_back(p);
            if (cells) cells->push_back(mapCellOf(p));
        };
        emit(getPosition());
        for (const Vec2& p : route_) emit(p);
    }
    if (leader && !route_.empty() && leader->getRouteEnd() == route_.back()) {
        // Two walkers never share one end point.
        const Vec2 aside = pointTowards(route_.back(), g, -4);
        const MapCell cell = mapCellOf(aside);
        const CCSwMapBlock* grid = map_->getBlockGrid();
        // The shifted end is used just when its cell lies in the grid and is not blocked;
        // otherwise the shared end stays.
        if (grid && grid->contains(cell.first, cell.second) &&
            !grid->isSet(cell.first, cell.second, grid->getCurrentGrid()))
            route_.back() = aside;
    }
    speed_ = speed;
    std::vector<FiniteTimeAction*> chain = buildChain(0, speed);
    if (leader) {
        // The follower waits for the length it is ahead. A leader with length 300 and lag 50 and
        // an own length of 200 give 150, at 7 ms, speed 1 and scale 1 a wait of 1.05 seconds.
        // Adding the leader's lag passes delays down a line of followers.
        lag_ = leader->routeLength_ - routeLength_ + leader->lag_;
        if (lag_ > 0) {
            const float layerScale = map_->getFrontLayer() ? map_->getFrontLayer()->getScaleX() : 1.0f;
            const Vec3 here{getPosition().x, getPosition().y, getPositionZ()};
            const float wait = static_cast<float>(timePerUnit_) * lag_ / 1000.0f / speed / layerScale;
            // The wait is a timed move to the point where the mover already stands.
            chain.insert(chain.begin(), MoveTo::create(wait, here));
        }
    }
    startChain(std::move(chain));
    return true;
}

void CCMoveObjProxy::setPosition(float x, float y) {
    const Vec2 p(x, y);
    MapHold hold(this);
    // Position and walking flag are read before advanceOnRoute, which moves the node and may end
    // the walk.
    const Vec2 from = getPosition();
    const bool walking = walkAction_ != nullptr;
    if (hero_ && map_) map_->setPosition(getFollowMapPosition(p));
    advanceOnRoute(p);
    if (walking) passCells(from, p);
    updateShelterState(p);
    const bool changed = updateHeroCell(p);
    recordTrail(p);
    const std::size_t n = trail_.size();
    // The trail is reported at 12 points, or when its ends lie more than 5 cells apart on an axis:
    // with cells of 20, a span of 119 gives 5 and waits, 120 gives 6 and reports.
    bool report = n >= 12;
    if (!report && n >= 2) {
        const float cell = settings().getCellSize();
        const Vec2 span = trail_.front() - trail_.back();
        report = std::abs(static_cast<int>(span.x / cell)) > 5 || std::abs(static_cast<int>(span.y / cell)) > 5;
    }
    // Catches a mover that hardly leaves its cell: it still reports after 600 steps without
    // another report.
    if (!report) report = ++trailCounter_ % 600 == 0;
    if (report) buildRouteCells();
    // Comes last, so the trail is recorded and any due report sent before a WalkOnJump handler can
    // move the mover.
    if (changed) checkJump(p);
}

void CCMoveObjProxy::passCells(Vec2 from, Vec2 to) {
    const MapCell first = mapCellOf(from), last = mapCellOf(to);
    // The same cell or a side neighbour has nothing in between. A diagonal step counts 2 and is
    // walked through, since it can cut a third cell.
    if (std::abs(last.first - first.first) + std::abs(last.second - first.second) <= 1) return;
    std::vector<CellCrossing> crossings;
    getCellsOnSegment(from, to, settings().getCellSize(), crossings);
    for (const CellCrossing& crossing : crossings) {
        const MapCell cell{crossing.cellX, crossing.cellY};
        // The last cell is met at the step's own point; a handler that moved the mover ends the walk through.
        if (cell == last || !map_ || getPosition() != to) return;
        const Vec2 inside = cellToMapPosition(cell.first, cell.second);
        updateShelterState(inside);
        if (updateHeroCell(inside)) checkJump(inside);
    }
}

void CCMoveObjProxy::advanceOnRoute(Vec2 p) {
    int word = direction_;
    if (routeIndex_ >= 0 && routeIndex_ < static_cast<int>(route_.size())) {
        const Vec2 next = route_[static_cast<std::size_t>(routeIndex_)];
        // Inside the box from segment start to next point the direction is that of the whole
        // segment, so it stays steady. From (0,0) to (100,0), a step at (40,0) is inside; (104,3)
        // is outside and moves on to the next route point.
        if (between(p.x, segmentStart_.x, next.x) && between(p.y, segmentStart_.y, next.y)) {
            word = computeDirection(next.x - segmentStart_.x, next.y - segmentStart_.y);
        } else {
            word = computeDirection(p.x - segmentStart_.x, p.y - segmentStart_.y);
            // Reached when a step overshoots the last point. A step exactly on it still counts as
            // inside, and the end call of the chain finishes the walk.
            if (++routeIndex_ == static_cast<int>(route_.size())) {
                stop();
                onMoveEnd();
            }
            segmentStart_ = p;
        }
    }
    setDirection(word);
    // The base setter is needed here: the override calls this method and would recurse.
    Node::setPosition(p.x, p.y);
    moveTargetTo(p);
    setTargetZ(p.y, 0);
}

int CCMoveObjProxy::computeDirection(float u, float v) const {
    // Packs two directions in one word, the fine one in the low five bits: fine 3 and coarse 2
    // give 67, and 67 & 31 is 3 again.
    return fineDirection(u, v) | (coarseDirection(u, v, direction_) << 5);
}

void CCMoveObjProxy::setDirection(int word) {
    // The whole word is compared, so a change in the coarse part alone also raises the event, with
    // the same fine value. The first call reports in any case.
    if (directionKnown_ && direction_ == word) return;
    directionKnown_ = 1;
    direction_ = word;
    raise("ChangeDirection", word & 31);
}

// Needs a map with a front layer, as neither is tested here.
Vec2 CCMoveObjProxy::getFollowMapPosition(Vec2 p) const {
    const float s = map_->getWorldScale();
    const Size window = settings().refreshWindowSize();
    const float c = Director::getInstance()->getContentScaleFactor();
    const CCSwMapMap* layer = map_->getFrontLayer();
    const Vec2 offset = settings().getMapOffset();
    const auto axis = [&](float extent, float at, int mapExtent, float shift) {
        const float v = extent * c;
        // Centres the hero, then clamps to the map's edges. With window 800, map 3000, scales 1
        // and no shift, a hero at 1000 gives -600; at 100 the 300 is cut to 0, and the lower limit
        // is -2200.
        float value = v * 0.5f / c - at * s + shift;
        const float lower = v / c - s * layer->getScaleX() * static_cast<float>(mapExtent) + shift;
        if (value < lower) value = lower;
        else if (value > shift) value = shift;
        return std::trunc(value + 0.5f);
    };
    return {axis(window.width, p.x, layer->getMapWidth(), offset.x),
            axis(window.height, p.y, layer->getMapHeight(), offset.y)};
}

void CCMoveObjProxy::updateShelterState(Vec2 p) {
    if (!map_) return;
    const auto update = [&](const CCSwMapBlock* grid, int& state, const char* enter, const char* leave) {
        if (!grid) return;
        const float scale = grid->getScaleX();
        const int column = static_cast<int>(p.x / static_cast<float>(grid->getCellWidth()) / scale);
        const int row = static_cast<int>(p.y / static_cast<float>(grid->getCellHeight()) / scale) + cellYOffset_;
        const bool inside = grid->isSet(column, row, grid->getCurrentGrid());
        if (inside && state != kInside) {
            // Stored before the report, so a nested update from the handler does not raise the
            // same event again.
            state = kInside;
            raise(enter);
        } else if (!inside && state != kOutside) {
            state = kOutside;
            raise(leave);
        }
    };
    const CCSwMapBlock* shelter = map_->getShelterGrid();
    update(map_->getNameShelterGrid(), nameShelter_, "EnterNameShelter", "LeaveNameShelter");
    // The handler of the name shelter report may have taken the mover off its map.
    if (map_) update(shelter, shelter_, "EnterShelter", "LeaveShelter");
}

bool CCMoveObjProxy::updateHeroCell(Vec2 p) {
    if (!hero_) return false;
    const MapCell cell = mapCellOf(p);
    if (cell == heroCell_) return false;
    heroCell_ = cell;
    if (wrapper())
        Python::callMethod(settings().importScriptModule(), "HeroUpdatePos", "", nullptr, "(ii)", cell.first,
                           cell.second);
    // True once on entering a cell, which keeps a jump point from firing at every step inside it.
    // A hero without a wrapper still gets true, just no report.
    return true;
}

void CCMoveObjProxy::checkJump(Vec2 p) {
    if (!hero_ || !map_ || !map_->getJumpNode()) return;
    const CCSwMapJump* jumps = map_->getJumpNode();
    const float scale = jumps->getScaleX();
    const int column = static_cast<int>(p.x / static_cast<float>(static_cast<unsigned>(jumps->getCellWidth())) / scale);
    const int row = static_cast<int>(p.y / static_cast<float>(static_cast<unsigned>(jumps->getCellHeight())) / scale);
    const int value = jumps->getJump(column, row);
    // A negative value means that the cell has no jump.
    if (value >= 0) Python::callMethod(wrapper(), "WalkOnJump", "", nullptr, "(iii)", column, row, value);
}

void CCMoveObjProxy::recordTrail(Vec2 p) {
    const std::size_t n = trail_.size();
    if (n >= 2) {
        const MapCell cell = mapCellOf(p);
        // A run of points in one cell keeps its first and its latest point: a, b and then c become
        // a, c. Slow walking therefore does not fill the trail.
        if (cell == mapCellOf(trail_[n - 1]) && cell == mapCellOf(trail_[n - 2])) {
            trail_.back() = p;
            return;
        }
    }
    trail_.push_back(p);
}

void CCMoveObjProxy::buildRouteCells() {
    PyObject* script = wrapper();
    if (script && trail_.empty()) return;
    // Taken first: the report's handler may walk again, which starts a new trail.
    std::vector<Vec2> trail;
    trail.swap(trail_);
    const Vec2 anchor = trailAnchor_;
    trailCounter_ = 0;
    // The next trail starts where this one ended, so consecutive reports join without a gap.
    trailAnchor_ = trail.empty() ? getPosition() : trail.back();
    // Without a script the trail is just dropped. Past this line it holds at least one point,
    // which the back() call below relies on.
    if (!script) return;
    std::vector<MapCell> cells{mapCellOf(anchor)};
    std::vector<CellCrossing> crossings;
    const float size = settings().getCellSize();
    Vec2 from = anchor;
    for (const Vec2& q : trail) {
        crossings.clear();
        getCellsOnSegment(from, q, size, crossings);
        for (const CellCrossing& c : crossings) cells.emplace_back(c.cellX, c.cellY);
        from = q;
    }
    const MapCell last = mapCellOf(trail.back());
    // Added just if the crossings did not already end in the cell of the last point.
    if (last != cells.back()) cells.push_back(last);
    std::vector<int> codes;
    // One code per pair of neighbours in the list; a trail that stays in one listed cell gives an
    // empty code list and is still reported.
    for (std::size_t i = 1; i < cells.size(); ++i)
        codes.push_back(stepCode(cells[i].first - cells[i - 1].first, cells[i].second - cells[i - 1].second));
    notifyHeroMoveTo(script, cells.back().first, cells.back().second, codes);
}

void CCMoveObjProxy::notifyHeroMoveTo(PyObject* script, int x, int y, const std::vector<int>& codes) {
    PyObject* method = PyObject_GetAttrString(script, "HeroMoveTo");
    if (!method) {
        // The method is optional: the lookup error is cleared so it does not surface in a later
        // Python call.
        PyErr_Clear();
        return;
    }
    if (PyCallable_Check(method)) {
        PyObject* list = PyList_New(static_cast<Py_ssize_t>(codes.size()));
        for (std::size_t i = 0; list && i < codes.size(); ++i)
            PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), PyLong_FromLong(codes[i]));
        PyObject* result = list ? PyObject_CallFunction(method, "iiO", x, y, list) : nullptr;
        // Also reached when the list could not be created; the error is printed and the walk goes
        // on.
        if (!result) Debug::printPythonError();
        Py_XDECREF(result);
        Py_XDECREF(list);
    }
    Py_DECREF(method);
}

}  // namespace engine
