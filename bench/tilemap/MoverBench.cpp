// One frame of 1,000 movers walking on a map (each step through the mover's per-position hook:
// route progress, direction, shelters, trail) against the same MoveTo steps on 1,000 plain
// nodes, both stepped by the scene's action manager: short frames, and slow frames of a quarter
// second whose steps cross two or three cells each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/2d/ActionManager.h"
#include "engine/2d/ActionTransform.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "tilemap/CCMoveObjProxy.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/MapRoute.h"

namespace engine {
namespace {

// Steps a thousand walkers through the shared action manager, once as movers of a map and once as
// bare nodes running MoveTo, at two frame lengths. Both versions set up their own nodes, time only
// the manager's update, and restart finished walks with the clock paused, so the number of walkers
// stays constant. Each run then takes down what it made, since the benchmark library may call a
// function several times while it settles the iteration count.
constexpr int kMovers = 1000;
constexpr float kFrame = 1.0f / 600;  // short frames: the walks last for many iterations
constexpr float kSlowFrame = 0.25f;

// Starts fill columns 0 to 39 of rows 0 to 24, and goals lie 150 columns further on the same row:
// walker 45 goes from cell (5, 1) to (155, 1). All of them fit the 200 x 200 map.
Vec2 startOf(int i) { return cellToMapPosition(i % 40, i / 40); }
Vec2 goalOf(int i) { return cellToMapPosition(150 + i % 40, i / 40); }

void stepMovers(benchmark::State& state, float frame) {
    Director::getInstance()->setWinSize({640, 480});
    CCSwMap* map = CCSwMap::create();
    map->retain();
    map->initBlockData(200, 200);
    map->onEnter();
    std::vector<Node*> nodes;
    for (int i = 0; i < kMovers; ++i) {
        Node* node = Node::create();
        node->retain();
        node->setPosition(startOf(i));
        nodes.push_back(node);
        map->walkTo(node, goalOf(i), 1, nullptr, 0, true, true, 0);
    }
    // An update of zero length moves the first walks past their first step before timing starts.
    sceneActionManager()->update(0);
    for (auto _ : state) {
        sceneActionManager()->update(frame);
        state.PauseTiming();
        // A negative route index marks a walk that has ended; that mover is put back at its start
        // and sent off again.
        for (int i = 0; i < kMovers; ++i)
            if (map->findMover(nodes[static_cast<std::size_t>(i)])->getRouteIndex() < 0) {
                map->setMoverPosition(startOf(i).x, startOf(i).y, nodes[static_cast<std::size_t>(i)]);
                map->walkTo(nodes[static_cast<std::size_t>(i)], goalOf(i), 1, nullptr, 0, true, true, 0);
            }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMovers);
    map->onExit();
    for (Node* node : nodes) node->release();
    map->release();
    // No main loop runs here, so the pool is emptied by hand.
    PoolManager::getInstance()->getCurrentPool()->clear();
}
void BM_MapMoversOneFrame(benchmark::State& state) { stepMovers(state, kFrame); }
BENCHMARK(BM_MapMoversOneFrame)->Unit(benchmark::kMicrosecond);
void BM_MapMoversOneSlowFrame(benchmark::State& state) { stepMovers(state, kSlowFrame); }
BENCHMARK(BM_MapMoversOneSlowFrame)->Unit(benchmark::kMicrosecond);

void stepPlainNodes(benchmark::State& state, float frame) {
    std::vector<Node*> nodes;
    // About 214 points a second: a slow frame covers some 54 points, a short one about 0.36.
    const float secondsPerPoint = 0.007f / 1.5f;
    const auto start = [&](int i) {
        Node* node = nodes[static_cast<std::size_t>(i)];
        node->setPosition(startOf(i));
        const Vec2 d = goalOf(i) - startOf(i);
        // The duration grows with the distance, so the speed is the same for any length: 300
        // points take 1.4 seconds.
        node->runAction(MoveTo::create(std::sqrt(d.x * d.x + d.y * d.y) * secondsPerPoint, {goalOf(i).x, goalOf(i).y, 0}));
    };
    for (int i = 0; i < kMovers; ++i) {
        Node* node = Node::create();
        node->retain();
        // The node has no parent to enter it, so this is called directly, and paired with onExit
        // at the end.
        node->onEnter();
        nodes.push_back(node);
        // Needs the node already in the vector, as start looks it up by index.
        start(i);
    }
    sceneActionManager()->update(0);
    for (auto _ : state) {
        sceneActionManager()->update(frame);
        state.PauseTiming();
        // The node's only action is its MoveTo, so a count of zero means it has arrived.
        for (int i = 0; i < kMovers; ++i)
            if (nodes[static_cast<std::size_t>(i)]->getNumberOfRunningActions() == 0) start(i);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMovers);
    for (Node* node : nodes) {
        node->onExit();
        node->release();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}
void BM_PlainMoveToOneFrame(benchmark::State& state) { stepPlainNodes(state, kFrame); }
BENCHMARK(BM_PlainMoveToOneFrame)->Unit(benchmark::kMicrosecond);
void BM_PlainMoveToOneSlowFrame(benchmark::State& state) { stepPlainNodes(state, kSlowFrame); }
BENCHMARK(BM_PlainMoveToOneSlowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine


