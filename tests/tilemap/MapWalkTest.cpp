// Walking on a map without scripts: the geometry of cells and directions, free cells and
// approach points, walk requests with their snapping, timing, repeat filter, block grid
// index, followers and re-timing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/2d/Action.h"
#include "engine/2d/ActionManager.h"
#include "engine/2d/SceneServices.h"
#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/MapGeometry.h"
#include "tilemap/MapRoute.h"

namespace engine {
namespace {

using testing::centre;

// The clock the map reads during these tests. It moves only when a test writes to it, so the
// limits of the repeat filter can be hit to the millisecond.
MapTimeOfDay g_now{100, 0};

// Each test gets a fresh 40 by 30 cell map that has been entered. Cells are 21 units wide, so the
// centre of cell (4, 0) is (94.5, 10.5).
class MapWalkTest : public testing::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The clock function is process-wide, not part of the map, so TearDown has to take it out
        // again.
        setMapTimeOfDay([] { return g_now; });
        g_now = {100, 0};
        map = CCSwMap::create();
        ASSERT_TRUE(map->initBlockData(40, 30));
        map->onEnter();
    }
    void TearDown() override {
        map->onExit();
        setMapTimeOfDay(nullptr);
        MapTest::TearDown();
    }
    Node* nodeAt(Vec2 p) {
        Node* node = Node::create();
        node->setPosition(p);
        return node;
    }
    void block(int column, int row) { map->getBlockGrid()->addValue(column, row, 0); }
    // Valid only while a walk runs: the walk action is null once the mover has arrived.
    static float duration(CCMoveObjProxy* mover) {
        return static_cast<FiniteTimeAction*>(mover->getWalkAction())->getDuration();
    }
    // The zero-length update comes first, so that a newly added action has been stepped once
    // before the real time passes.
    void runActions(float seconds) {
        sceneActionManager()->update(0);
        sceneActionManager()->update(seconds);
    }
    CCSwMap* map = nullptr;
};

// The cell that holds the start point is never reported, so a segment inside one cell gives an
// empty list.
TEST(MapGeometry, CellsOnSegmentsAndStraightPaths) {
    const auto cells = [](Vec2 a, Vec2 b, float size) {
        std::vector<CellCrossing> out;
        getCellsOnSegment(a, b, size, out);
        std::vector<std::tuple<int, int, int>> got;
        for (const CellCrossing& c : out) got.emplace_back(c.cellX, c.cellY, c.filled);
        return got;
    };
    using V = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(cells({5, 5}, {25, 5}, 10), (V{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(cells({25, 5}, {5, 5}, 10), (V{{1, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(cells({5, 5}, {5, 7}, 10), V{});
    // A diagonal through a grid corner crosses both lines at once: one record, no gap cell.
    EXPECT_EQ(cells({5, 5}, {15, 15}, 10), (V{{1, 1, 0}}));
    // The line rises two units for each unit across: it meets y=10 at x=7.5, x=10 at y=15 and y=20
    // at x=12.5, which gives the three cells in that order.
    EXPECT_EQ(cells({5, 5}, {15, 25}, 10), (V{{0, 1, 0}, {1, 1, 0}, {1, 2, 0}}));
    using C = std::vector<MapCell>;
    // Columns are walked first, then rows. The goal cell (3, 2) itself is left out.
    EXPECT_EQ(getStraightCellPath(0, 0, 3, 2), (C{{1, 0}, {2, 0}, {3, 0}, {3, 1}}));
    // One column and five rows apart gives no path at all, so an empty result does not mean that
    // start and goal are the same cell.
    EXPECT_EQ(getStraightCellPath(0, 0, 1, 5), C{});
    EXPECT_EQ(getStraightCellPath(3, 3, 0, 0), (C{{2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}}));
}

TEST(MapGeometry, DirectionsStepCodesAndPointsAlongLines) {
    // The fine code falls by 4 for each eighth of a turn from (1,0) towards (0,1), modulo 32,
    // except for a step of 5 from 21 to 16 and one of 3 from 0 to 29. The coarse code instead
    // counts the eight neighbours row by row, starting at (-1,1) and skipping the middle.
    const struct {
        float u, v;
        int fine, coarse;
    } directions[] = {{1, 0, 29, 4}, {1, 1, 25, 2}, {0, 1, 21, 1}, {-1, 1, 16, 0},
                      {-1, 0, 12, 3}, {-1, -1, 8, 5}, {0, -1, 4, 6}, {1, -1, 0, 7}};
    for (const auto& d : directions) {
        EXPECT_EQ(fineDirection(d.u, d.v), d.fine) << d.u << "," << d.v;
        EXPECT_EQ(coarseDirection(d.u, d.v, -1), d.coarse) << d.u << "," << d.v;
    }
    // A zero vector has no direction, so the third argument is the answer. 5 is kept, while 40 is
    // no coarse code and becomes 0.
    EXPECT_EQ(coarseDirection(0, 0, 5), 5);
    EXPECT_EQ(coarseDirection(0, 0, 40), 0);
    // Indexed by step plus one. Diagonal steps have codes 0 to 3, straight ones 4 to 7, and
    // standing still gives -1.
    const int codes[3][3] = {{1, 5, 2}, {4, -1, 6}, {0, 7, 3}};
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) EXPECT_EQ(stepCode(a, b), codes[a + 1][b + 1]);
    // A negative distance moves away from the second point. When both points coincide the
    // direction is taken as (0,-1), so -4 ends at y = 10 + 4.
    EXPECT_EQ(pointTowards({10, 10}, {10, 10}, -4), Vec2(10, 14));
    EXPECT_EQ(pointTowards({10, 10}, {30, 10}, -4), Vec2(6, 10));
    const Vec2 p = pointTowards({0, 0}, {30, 40}, 10);
    EXPECT_NEAR(p.x, 6, 1e-4);
    EXPECT_NEAR(p.y, 8, 1e-4);
    // The full line meets the circle at x=-5 and x=5, but the segment stops at x=3, so one point
    // is left.
    const std::vector<Vec2> segment = intersectCircleSegment({0, 0}, 5, {-10, 0}, {3, 0}, IntersectKind::kSegment);
    ASSERT_EQ(segment.size(), 1u);
    EXPECT_NEAR(segment[0].x, -5, 1e-4);
    // A ray runs on past its second point: (0,2) lies inside the circle, yet (0,5) is found. The
    // point behind the start, (0,-5), is not.
    const std::vector<Vec2> ray = intersectCircleSegment({0, 0}, 5, {0, 0}, {0, 2}, IntersectKind::kRay);
    EXPECT_EQ(ray, std::vector<Vec2>{Vec2(0, 5)});
}

TEST_F(MapWalkTest, NearestFreeCellGoesByDiamondsAndKeepsInsideTheRectangle) {
    // Blocks each cell within four steps of (10, 10) except (7, 10), three steps away, and (12,
    // 12), four steps away.
    for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
            if (std::abs(dx) + std::abs(dy) <= 4 && !(dx == -3 && dy == 0) && !(dx == 2 && dy == 2)) block(10 + dx, 10 + dy);
    EXPECT_EQ(map->findNearestFreeCell(centre(10, 10), 30, nullptr), centre(7, 10));
    // The rectangle is in cells and starts at column 8. That rules out the nearer gap in column 7,
    // and the search goes on to the next diamond.
    const Rect cells(8, 0, 30, 30);
    EXPECT_EQ(map->findNearestFreeCell(centre(10, 10), 30, &cells), centre(12, 12));
    EXPECT_EQ(map->findNearestFreeCell(centre(10, 10), 2, nullptr), centre(10, 10));  // none near: unchanged
    EXPECT_EQ(map->findNearestFreeCell({5, 4}, 30, nullptr), centre(0, 0));
    EXPECT_EQ(map->findNearestFreeCell({-50, 4}, 30, nullptr), Vec2(-50, 4));  // outside the grid
}

TEST_F(MapWalkTest, StaticAndTrackingApproachPoints) {
    const Vec2 from = centre(2, 2), target = centre(12, 2);
    EXPECT_EQ(map->getStaticApproachPoint(from, target, 0), target);
    // The two points are 10 cells, or 210 units, apart, which is already within the 300 asked for.
    EXPECT_EQ(map->getStaticApproachPoint(from, target, 300), from);  // already close enough
    // 42 units are two cells, so this point is the centre of cell (10, 2), the one blocked next.
    const Vec2 s = map->getStaticApproachPoint(from, target, 42);
    EXPECT_NEAR(s.x, target.x - 42, 1e-3);
    EXPECT_NEAR(s.y, target.y, 1e-3);
    // The point short of the target is blocked: the free cell nearest the walker in the box.
    block(10, 2);
    EXPECT_EQ(map->getStaticApproachPoint(from, target, 42), centre(10, 1));

    // A leader walking east: the approach point lies on the side it comes from.
    Node* leaderNode = nodeAt(centre(5, 5));
    ASSERT_TRUE(map->walkTo(leaderNode, centre(10, 5), 1, nullptr, 0, false, false, 0));
    CCMoveObjProxy* leader = map->findMover(leaderNode);
    // On open ground the route has a single entry. The approach side must still come out as west,
    // where the leader set off.
    ASSERT_EQ(leader->getRoute().size(), 1u);
    const Vec2 t = centre(10, 5);
    EXPECT_EQ(map->getTrackApproachPoint(t, 42, leader), Vec2(t.x - 42, t.y));
}

TEST_F(MapWalkTest, AWalkSnapsItsGoalRunsTimedMovesAndEnds) {
    map->getFrontLayer()->setScale(1.0f);
    Node* node = nodeAt({0, 10.5f});
    // x=100 falls in column 4 (84 to 105) and y=0 in row 0, so the goal snaps to (94.5, 10.5),
    // level with the start.
    ASSERT_TRUE(map->walkTo(node, {100, 0}, 1, nullptr, 0, false, false, 0));
    CCMoveObjProxy* mover = map->findMover(node);
    ASSERT_NE(mover, nullptr);
    ASSERT_FALSE(mover->getRoute().empty());
    EXPECT_EQ(mover->getRouteEnd(), Vec2(94.5f, 10.5f));
    // At speed 1 a unit takes 0.007 seconds. These 94.5 units need about 0.66 seconds, so the 0.1
    // second step below lands in mid-walk and the 5 second one after the end.
    EXPECT_NEAR(duration(mover), mover->getRouteLength() * 0.007f, 1e-5);
    sceneActionManager()->update(0);
    sceneActionManager()->update(0.1f);
    // The low five bits hold the fine direction, so they are masked out before comparing.
    EXPECT_EQ(mover->getDirection() & 31, 29);  // east
    runActions(5);
    // Index -1 together with a null action marks a mover that is standing still.
    EXPECT_EQ(mover->getRouteIndex(), -1);
    EXPECT_EQ(mover->getWalkAction(), nullptr);
    EXPECT_EQ(mover->getPosition(), Vec2(94.5f, 10.5f));
    EXPECT_EQ(node->getPosition(), Vec2(95, 11));  // the script node follows, rounded
    EXPECT_EQ(node->getLocalZOrder(), static_cast<int>(map->getMapSize().height - 10.5f));
}

TEST_F(MapWalkTest, RepeatFilterForceAndTheBlockIndexOfOneRequest) {
    Node* node = nodeAt(centre(1, 1));
    ASSERT_TRUE(map->walkTo(node, centre(20, 1), 1, nullptr, 0, false, false, 0));
    Action* first = map->findMover(node)->getWalkAction();
    // The goal is 30 units off the first one but still counts as the same request, and the running
    // action is left in place.
    EXPECT_FALSE(map->walkTo(node, centre(20, 1) + Vec2(30, 0), 1, nullptr, 0, false, false, 0));
    EXPECT_EQ(map->findMover(node)->getWalkAction(), first);
    EXPECT_TRUE(map->walkTo(node, centre(20, 1), 1, nullptr, 0, false, true, 0));  // force
    EXPECT_NE(map->findMover(node)->getWalkAction(), first);
    // 0.999 seconds after the last accepted walk is too early, 1.001 seconds is enough. The
    // refusal in between does not restart the wait, or the request 2 milliseconds later would fail
    // too.
    g_now.microseconds = 999000;
    EXPECT_FALSE(map->walkTo(node, centre(20, 1), 1, nullptr, 0, false, false, 0));
    g_now = {101, 1000};
    EXPECT_TRUE(map->walkTo(node, centre(20, 1), 1, nullptr, 0, false, false, 0));
    g_now = {50, 0};  // a clock running backwards lets the request through
    EXPECT_TRUE(map->walkTo(node, centre(20, 1), 1, nullptr, 0, false, false, 0));

    // Grid 3 does not exist, so no cell is free on it: the walk fails and grid 0 is back.
    g_now.seconds += 10;
    EXPECT_FALSE(map->walkTo(node, centre(5, 5), 1, nullptr, 0, false, false, 3));
    EXPECT_EQ(map->getBlockGrid()->getCurrentGrid(), 0);
    g_now.seconds += 10;  // a refused request still counts for the repeat filter
    EXPECT_TRUE(map->walkTo(node, centre(5, 5), 1, nullptr, 0, false, false, 0));
}

TEST_F(MapWalkTest, FollowersStopShortAndKeepOffTheLeadersEndPoint) {
    Node* leaderNode = nodeAt(centre(2, 5));
    ASSERT_TRUE(map->walkTo(leaderNode, centre(12, 5), 1, nullptr, 0, false, false, 0));
    const Vec2 end = map->findMover(leaderNode)->getRouteEnd();

    Node* follower = nodeAt(centre(2, 8));
    ASSERT_TRUE(map->walkTo(follower, centre(12, 5), 1, leaderNode, 0, false, false, 0));
    CCMoveObjProxy* mover = map->findMover(follower);
    // The goal is the leader's own end point, so the follower is moved 4 units off it, the same
    // offset pointTowards gives for coincident points and -4.
    EXPECT_EQ(mover->getRouteEnd(), end + Vec2(0, 4));
    EXPECT_EQ(mover->getTrackDepth(), 1);

    // Already within the stop distance of the goal and near the leader's end: refused.
    Node* near = nodeAt(end + Vec2(20, 0));
    // The node stands 20 units from the goal with a stop distance of 30, so there is nothing to
    // walk.
    EXPECT_FALSE(map->walkTo(near, end, 1, leaderNode, 30, false, false, 0));

    // A stop distance from the leader's end, approached from the side the leader came from.
    Node* third = nodeAt(centre(2, 2));
    ASSERT_TRUE(map->walkTo(third, centre(12, 5), 1, leaderNode, 42, false, false, 0));
    // The leader walked east, so the stop point lies due west of its end, although this follower
    // comes from another row.
    EXPECT_EQ(map->findMover(third)->getRouteEnd(), Vec2(end.x - 42, end.y));
}

TEST_F(MapWalkTest, ATrackedNodeWithoutAMoverIsApproachedAtTheSnappedGoal) {
    Node* stranger = Node::create();  // never on this map
    Node* node = nodeAt(centre(2, 2));
    // The extra (3, 3) stays inside cell (12, 2) and is lost by snapping. With no leader route to
    // go by, the 42 units are taken back along the walker's own line.
    ASSERT_TRUE(map->walkTo(node, centre(12, 2) + Vec2(3, 3), 1, stranger, 42, false, false, 0));
    const Vec2 end = map->findMover(node)->getRouteEnd();
    EXPECT_NEAR(end.x, centre(12, 2).x - 42, 1e-3);
    EXPECT_NEAR(end.y, centre(12, 2).y, 1e-3);
}

TEST_F(MapWalkTest, SetMoveSpeedRetimesTheRunningWalk) {
    Node* node = nodeAt(centre(1, 1));
    ASSERT_TRUE(map->walkTo(node, centre(20, 1), 1, nullptr, 0, false, false, 0));
    CCMoveObjProxy* mover = map->findMover(node);
    const float before = duration(mover);
    EXPECT_TRUE(map->setMoveSpeed(node, 2));
    // No time has passed, so the whole route is still ahead and doubling the speed halves the full
    // duration. The action is fetched again because the earlier reading belongs to the old timing.
    EXPECT_NEAR(duration(mover), before / 2, 1e-5);
    EXPECT_EQ(mover->getRouteIndex(), 0);
    EXPECT_FALSE(map->setMoveSpeed(Node::create(), 2));
}

TEST_F(MapWalkTest, HeroAndMoversBelongToTheMap) {
    Node* heroNode = nodeAt(centre(3, 3));
    map->setHero(heroNode);
    CCMoveObjProxy* hero = map->getHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->isHero());
    EXPECT_EQ(map->findMover(heroNode), hero);
    // setHero has already registered the node as a mover, and a node can be added only once.
    EXPECT_FALSE(map->addMover(heroNode));
    map->setHero(heroNode);  // the same node again: the same mover
    EXPECT_EQ(map->getHero(), hero);
    EXPECT_TRUE(map->walkTo(heroNode, centre(6, 3), 1, nullptr, 0, false, false, 0));
    // The route is given in cells and includes the start. The straight stretch between the two
    // ends is not listed.
    EXPECT_EQ(map->getHeroRoute(), (std::vector<MapCell>{{3, 3}, {6, 3}}));

    Node* other = nodeAt(centre(8, 8));
    // A node the map does not know yet gets a mover here, placed at the node's current position.
    EXPECT_TRUE(map->notifyPosChange(other));
    CCMoveObjProxy* mover = map->findMover(other);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->getPosition(), centre(8, 8));
    EXPECT_TRUE(map->setMoverPosition(30, 40, other));
    EXPECT_EQ(mover->getPosition(), Vec2(30, 40));
    map->removeMover(other);
    // Removal cuts both links: the lookup by node and the mover's pointer back to the map.
    EXPECT_EQ(map->findMover(other), nullptr);
    EXPECT_EQ(mover->getMap(), nullptr);
    map->removeHero();
    EXPECT_EQ(map->getHero(), nullptr);
}

}  // namespace
}  // namespace engine
