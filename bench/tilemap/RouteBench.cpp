// A* on a 512 x 512 grid, the map's route search against a plain A* written here
// (std::priority_queue, dense arrays), on the same grid and the same start and goal. Both
// report the time per expansion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <vector>

#include "tilemap/CCSwMapBlock.h"
#include "tilemap/MapRoute.h"

namespace engine {
namespace {

constexpr int kSide = 512;

// Walls every 32 columns, each open alternately at the top and at the bottom, so the route
// winds through the whole grid.
std::vector<std::uint8_t> serpentine() {
    std::vector<std::uint8_t> cells(kSide * kSide, 0);
    for (int wall = 1; wall * 32 < kSide; ++wall) {
        const int x = wall * 32;
        const bool openAtTop = wall % 2 == 1;
        for (int y = 0; y < kSide; ++y)
            if (openAtTop ? y < kSide - 4 : y >= 4) cells[y * kSide + x] = 1;
    }
    return cells;
}

CCSwMapBlock* makeGrid() {
    static CCSwMapBlock* block = [] {
        CCSwMapBlock* b = CCSwMapBlock::create();
        b->retain();
        const std::vector<std::uint8_t> cells = serpentine();
        b->initWithData(cells.data(), kSide, kSide, 14, 14);
        b->setScale(1.5f);
        return b;
    }();
    return block;
}

Vec2 cellCentre(int x, int y) { return {(x + 0.5f) * 21.0f, (y + 0.5f) * 21.0f}; }

void BM_MapRouteSearch(benchmark::State& state) {
    MapRoute search(*makeGrid(), 1.5f);
    std::int64_t expansions = 0;
    std::vector<Vec2> route;
    for (auto _ : state) {
        route.clear();
        benchmark::DoNotOptimize(search.searchRoute(cellCentre(2, 2), cellCentre(kSide - 3, kSide - 3), route));
        expansions += routeSearchExpansions;
    }
    state.counters["expansions"] = static_cast<double>(expansions) / state.iterations();
    state.counters["time_per_expansion"] =
        benchmark::Counter(static_cast<double>(expansions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapRouteSearch)->Unit(benchmark::kMillisecond);

// The anchor: textbook A* with a binary heap of (f, cell), lazy deletion, dense g / closed /
// parent arrays, eight neighbours without corner cutting, the Euclidean heuristic.
int plainAStar(const std::vector<std::uint8_t>& cells, int sx, int sy, int gx, int gy, std::vector<int>& path) {
    struct Entry {
        float f;
        int cell;
        bool operator<(const Entry& o) const { return f > o.f; }
    };
    const auto blocked = [&](int x, int y) { return x < 0 || y < 0 || x >= kSide || y >= kSide || cells[y * kSide + x]; };
    std::vector<float> g(kSide * kSide, INFINITY);
    std::vector<std::uint8_t> closed(kSide * kSide, 0);
    std::vector<int> parent(kSide * kSide, -1);
    std::priority_queue<Entry> open;
    const auto h = [&](int x, int y) { return std::hypot(float(gx - x), float(gy - y)); };
    g[sy * kSide + sx] = 0;
    open.push({h(sx, sy), sy * kSide + sx});
    int expansions = 0;
    while (!open.empty()) {
        const int cell = open.top().cell;
        open.pop();
        if (closed[cell]) continue;
        const int x = cell % kSide, y = cell / kSide;
        if (x == gx && y == gy) break;
        closed[cell] = 1;
        ++expansions;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const int nx = x + dx, ny = y + dy;
                if (blocked(nx, ny) || (dx && dy && (blocked(x, ny) || blocked(nx, y)))) continue;
                const int next = ny * kSide + nx;
                const float cost = g[cell] + (dx && dy ? 1.41421356f : 1.0f);
                if (closed[next] || cost >= g[next]) continue;
                g[next] = cost;
                parent[next] = cell;
                open.push({cost + h(nx, ny), next});
            }
    }
    path.clear();
    for (int c = gy * kSide + gx; c >= 0; c = parent[c]) path.push_back(c);
    return expansions;
}

void BM_PlainAStar(benchmark::State& state) {
    const std::vector<std::uint8_t> cells = serpentine();
    std::int64_t expansions = 0;
    std::vector<int> path;
    for (auto _ : state) {
        expansions += plainAStar(cells, 2, 2, kSide - 3, kSide - 3, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["expansions"] = static_cast<double>(expansions) / state.iterations();
    state.counters["time_per_expansion"] =
        benchmark::Counter(static_cast<double>(expansions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
