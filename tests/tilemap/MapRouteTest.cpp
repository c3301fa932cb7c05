// Route search over drawn block grids: failures, the moved goal, the straight corridor, corner
// cutting, the open list's order, turning points with the look-ahead, loop removal and the
// expansion counter.
#include <gtest/gtest.h>

#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/Array2D.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapRoute.h"

namespace engine {
namespace {

using testing::blockFromRows;
using testing::centre;

class MapRouteTest : public testing::MapTest {};

std::vector<std::string> openRows(int width, int height) { return std::vector<std::string>(height, std::string(width, '.')); }

TEST_F(MapRouteTest, StartAndGoalInOneCellOrOutsideTheGridFail) {
    CCSwMapBlock* block = blockFromRows({"....", ".#..", "...."});
    MapRoute search(*block, 1.5f);
    std::vector<Vec2> route;
    EXPECT_FALSE(search.findRoute({2, 2}, {20, 20}, route));
    EXPECT_FALSE(search.findRoute(centre(0, 0), {-30, 5}, route));  // goal outside
    EXPECT_FALSE(search.findRoute(centre(1, 1), centre(3, 2), route));  // start blocked
    EXPECT_FALSE(search.findRoute(centre(9, 0), centre(0, 0), route));
    EXPECT_TRUE(route.empty());
}

TEST_F(MapRouteTest, AClearCorridorGivesTheGoalCellsCentreAlone) {
    CCSwMapBlock* block = blockFromRows(openRows(10, 3));
    std::vector<Vec2> route;
    ASSERT_TRUE(MapRoute(*block, 1.5f).findRoute({10, 30}, {150.3f, 35.7f}, route));
    EXPECT_EQ(route, std::vector<Vec2>{centre(7, 1)});
}

TEST_F(MapRouteTest, ABlockedGoalMovesToTheFirstQualifyingCandidate) {
    // Goal (4,4) and its eight radius-1 candidates blocked; at radius 2 every corner and every
    // side but (+2, 0) blocked.
    std::vector<std::string> rows = openRows(9, 9);
    for (auto [x, y] : {std::pair{4, 4}, {5, 5}, {5, 3}, {3, 3}, {3, 5}, {4, 5}, {5, 4}, {4, 3}, {3, 4}, {6, 6},
                        {6, 2}, {2, 2}, {2, 6}, {4, 6}, {4, 2}, {2, 4}})
        rows[y][x] = '#';
    CCSwMapBlock* block = blockFromRows(rows);
    std::vector<Vec2> route;
    ASSERT_TRUE(MapRoute(*block, 1.5f).findRoute(centre(8, 8), centre(4, 4), route));
    EXPECT_EQ(route.back(), centre(6, 4));

    // With (+2, 0) blocked too the first candidate of radius 3 qualifies: the corner (+3, +3)
    // with its sides (4, 7) and (7, 4).
    rows[4][6] = '#';
    block = blockFromRows(rows);
    route.clear();
    ASSERT_TRUE(MapRoute(*block, 1.5f).findRoute(centre(0, 8), centre(4, 4), route));
    EXPECT_EQ(route.back(), centre(7, 7));
}

TEST_F(MapRouteTest, AGoalWhoseTestedCandidatesAreAllBlockedUpToRadiusFourFails) {
    std::vector<std::string> rows = openRows(11, 11);
    rows[5][5] = '#';
    for (int r = 1; r <= 4; ++r)
        for (auto [dx, dy] : {std::pair{0, 1}, {1, 0}, {0, -1}, {-1, 0}}) rows[5 + dy * r][5 + dx * r] = '#';
    CCSwMapBlock* block = blockFromRows(rows);  // the corners stay free but lack their sides
    std::vector<Vec2> route;
    EXPECT_FALSE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(5, 5), route));
    EXPECT_TRUE(route.empty());
}

TEST_F(MapRouteTest, NoDiagonalStepBetweenTwoBlockedCells) {
    CCSwMapBlock* block = blockFromRows({".#.", "#..", "..."});
    std::vector<Vec2> route;
    EXPECT_FALSE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(1, 1), route));
    // One blocked side is enough to refuse the step: the route goes round by (0, 1).
    block = blockFromRows({".#.", "...", "..#"});
    route.clear();
    ASSERT_TRUE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(2, 1), route));
    EXPECT_EQ(route.front(), centre(0, 1));
    EXPECT_EQ(route.back(), centre(2, 1));
}

TEST_F(MapRouteTest, TheOpenListGivesTheSmallestKeyThenTheSmallerColumn) {
    Array2D<AStarItem*> table(0, 0, 10, 10);
    std::vector<AStarItem*> open;
    std::vector<AStarItem> items(6);
    const struct { int x; float f, cost; } entries[] = {{5, 2, 1}, {3, 1, 2}, {7, 0.5f, 1}, {1, 3, 1}, {4, 2.5f, 0.5f}, {2, 1, 1}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].x = entries[i].x;
        items[i].y = 1;
        items[i].f = entries[i].f;
        items[i].cost = entries[i].cost;
        pushOpenNode(&items[i], open, table);
    }
    EXPECT_EQ(table.at(3, 1), &items[1]);
    std::vector<int> order;
    while (!open.empty()) order.push_back(popOpenNode(open, table)->x);
    EXPECT_EQ(order, (std::vector<int>{7, 2, 3, 4, 5, 1}));  // keys 1.5, 2, 3, 3, 3, 4
    EXPECT_EQ(table.at(3, 1), nullptr);
}

TEST_F(MapRouteTest, AFoldedCorridorKeepsItsTurningPointsAndCountsItsExpansions) {
    CCSwMapBlock* block = blockFromRows({".....", "####.", "....."});
    std::vector<Vec2> route;
    ASSERT_TRUE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(0, 2), route));
    EXPECT_EQ(route, (std::vector<Vec2>{centre(4, 0), centre(4, 2), centre(0, 2)}));
    EXPECT_EQ(routeSearchExpansions, 10);  // every free cell but the goal
}

TEST_F(MapRouteTest, TheLookAheadPassesAtMostFourPointsAndAlwaysEnds) {
    CCSwMapBlock* block = blockFromRows(openRows(12, 12));
    MapRoute search(*block, 1.5f);
    std::vector<Vec2> points;  // goal first, as the search collects them
    for (int i = 0; i < 7; ++i) points.push_back(centre(i, i % 2));
    std::vector<Vec2> route;
    search.lookAhead(points, route);
    EXPECT_EQ(route, (std::vector<Vec2>{points[6], points[2], points[0]}));

    CCSwMapBlock* walled = blockFromRows({"..#..", "..#..", "..#..", "....."});
    // The last point hidden from the anchor: the one before it is kept.
    const std::vector<Vec2> hiddenGoal = {centre(1, 0), centre(3, 0), centre(4, 1)};
    route.clear();
    MapRoute(*walled, 1.5f).lookAhead(hiddenGoal, route);
    EXPECT_EQ(route, (std::vector<Vec2>{hiddenGoal[2], hiddenGoal[1], hiddenGoal[0]}));
    // A wall between the anchor and the very next point: the anchor still moves on by one.
    const std::vector<Vec2> hiddenNext = {centre(4, 3), centre(4, 0), centre(0, 0)};
    route.clear();
    MapRoute(*walled, 1.5f).lookAhead(hiddenNext, route);
    EXPECT_EQ(route, (std::vector<Vec2>{hiddenNext[2], hiddenNext[1], hiddenNext[0]}));
}

TEST_F(MapRouteTest, LoopRemovalCutsBackToTheFirstVisitOnlyWhenOn) {
    std::vector<Vec2> route = {{1, 1}, {5, 5}, {9, 9}, {5.04f, 5.08f}, {7, 7}, {9.01f, 9}};
    MapRoute::removeLoops(route);
    EXPECT_EQ(route, (std::vector<Vec2>{{1, 1}, {5, 5}, {7, 7}, {9.01f, 9}}));  // 9,9's key was dropped

    CCSwMapBlock* block = blockFromRows(openRows(10, 3));
    const std::vector<Vec2> before = {centre(7, 1), {100, 10}};
    for (bool optimize : {true, false}) {
        CCSwMapSceneManager::getInstance()->setOptimizeRoute(optimize);
        std::vector<Vec2> appended = before;  // the search appends without clearing
        ASSERT_TRUE(MapRoute(*block, 1.5f).findRoute({10, 30}, centre(7, 1), appended));
        const std::vector<Vec2> expected =
            optimize ? std::vector<Vec2>{centre(7, 1)} : std::vector<Vec2>{centre(7, 1), {100, 10}, centre(7, 1)};
        EXPECT_EQ(appended, expected);
    }
}

TEST_F(MapRouteTest, ASearchRectangleBoundsTheSearch) {
    CCSwMapBlock* block = blockFromRows({".....", "####.", "....."});
    std::vector<Vec2> route;
    const Rect narrow(0, 0, 21 * 3.5f, 21 * 2.9f);  // columns 0..2: the way round is outside
    EXPECT_FALSE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(0, 2), route, &narrow));
    const Rect wide(0, 0, 21 * 4.9f, 21 * 2.9f);  // far corner (4, 2) lies outside the rectangle itself
    EXPECT_FALSE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(0, 2), route, &wide));
    const Rect beyond(0, 0, 500, 500);  // a corner off the grid keeps the grid's own bounds
    EXPECT_TRUE(MapRoute(*block, 1.5f).findRoute(centre(0, 0), centre(0, 2), route, &beyond));
}

}  // namespace
}  // namespace engine
