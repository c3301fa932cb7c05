#pragma once
// Movers: nodes that stand in the map for a script's node (the target) and drag it along. A
// mover plans routes through its map, runs them as chains of timed straight moves and, on
// every position change, keeps its direction, shelter states, hero cell, jump points and the
// trail of cells it crossed, reporting each to the target's script wrapper (the hero's cell
// to the script module map). Game thread.
#include <utility>
#include <vector>

#include "engine/2d/Node.h"
#include "script/PythonApi.h"
#include "tilemap/MapGeometry.h"

namespace engine {

class Action;
class CCSwMap;

class CCNodeProxy : public Node {
public:
    explicit CCNodeProxy(Node* target);
    ~CCNodeProxy() override;
    virtual Node* getTarget() const { return target_; }
    // The proxy to the point, the target to the point rounded.
    virtual void placeAt(Vec2 point);

protected:
    void moveTargetTo(Vec2 point);

private:
    Node* target_;
};

class CCMoveObjProxy : public CCNodeProxy {
public:
    static constexpr int kInside = -2, kOutside = -1;

    static CCMoveObjProxy* create(Node* target);
    explicit CCMoveObjProxy(Node* target);
    ~CCMoveObjProxy() override;
    bool init() override { return getTarget() != nullptr; }

    virtual bool isHero() const { return hero_; }
    virtual void setHero(bool hero) { hero_ = hero; }
    virtual CCSwMap* getMap() const { return map_; }
    virtual void setMap(CCSwMap* map) { map_ = map; }

    // Plans and starts a walk; false (current walk untouched) when nothing was started.
    bool walkTo(Vec2 goal, float speed, Node* tracked, float stopDistance, bool unbounded, bool force,
                std::vector<Vec2>* points, std::vector<MapCell>* cells);
    void stop();
    void onMoveEnd();
    bool goTo(Vec2 point);
    void setMoveSpeed(float speed);
    Vec2 getRouteEnd() const;
    void placeAt(Vec2 point) override;

    // Every position change, each step of a running move in particular, comes through here.
    using Node::setPosition;
    void setPosition(float x, float y) override;

    Vec2 getFollowMapPosition(Vec2 heroPosition) const;
    int computeDirection(float u, float v) const;
    void setDirection(int word);
    void updateShelterState(Vec2 p);
    bool updateHeroCell(Vec2 p);
    void checkJump(Vec2 p);
    void recordTrail(Vec2 p);
    void buildRouteCells();

    int getDirection() const { return direction_; }
    const std::vector<Vec2>& getRoute() const { return route_; }
    int getRouteIndex() const { return routeIndex_; }
    float getRouteLength() const { return routeLength_; }
    float getLag() const { return lag_; }
    int getTrackDepth() const { return trackDepth_; }
    unsigned getLastSearchExpansions() const { return lastExpansions_; }
    int getShelterState() const { return shelter_; }
    int getNameShelterState() const { return nameShelter_; }
    MapCell getHeroCell() const { return heroCell_; }
    const std::vector<Vec2>& getTrail() const { return trail_; }
    Action* getWalkAction() const { return walkAction_; }
    void setCellYOffset(int cells) { cellYOffset_ = cells; }

private:
    void advanceOnRoute(Vec2 p);
    // A step that crossed more than one cell (a slow frame) meets each cell before its last in
    // turn: the shelters there and, for the hero, the cell report and its jump point.
    void passCells(Vec2 from, Vec2 to);
    // The move chain through route_[from..] from the current position; the lengths are added
    // onto the route length.
    std::vector<FiniteTimeAction*> buildChain(std::size_t from, float speed);
    void startChain(std::vector<FiniteTimeAction*> actions);
    void notifyHeroMoveTo(PyObject* wrapper, int x, int y, const std::vector<int>& codes);
    PyObject* wrapper() const;
    void raise(const char* method);
    void raise(const char* method, int value);
    void setTargetZ(float y, int extra);

    bool hero_ = false;
    CCSwMap* map_ = nullptr;
    int shelter_ = kOutside;
    int nameShelter_ = kOutside;
    int directionKnown_ = 0;
    int direction_ = -1;
    std::vector<Vec2> route_;
    int routeIndex_ = 0;
    Vec2 segmentStart_;
    MapCell heroCell_;
    int timePerUnit_ = 7;
    int cellYOffset_ = 0;
    Action* walkAction_ = nullptr;
    Vec2 trailAnchor_;
    int trailCounter_ = 0;
    std::vector<Vec2> trail_;
    float lag_ = 0;
    float routeLength_ = 0;
    int lastSeconds_ = 0, lastMicroseconds_ = 0;
    Vec2 lastTarget_;
    unsigned lastExpansions_ = 0;
    int trackDepth_ = 0;
    float speed_ = 1;
};

// The time of day (seconds, microseconds) the movers' repeat filter reads; replaceable so
// tests can step time. Null restores the real clock.
struct MapTimeOfDay {
    int seconds = 0, microseconds = 0;
};
MapTimeOfDay mapTimeOfDay();
void setMapTimeOfDay(MapTimeOfDay (*clock)());

}  // namespace engine
