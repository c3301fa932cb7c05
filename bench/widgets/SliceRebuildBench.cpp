// Rebuilding a tiled 9-slice of 10^4 centre tiles (100 x 100) against a hand-written loop that
// writes the same vertices and indices into arrays kept from the last run.
#include <benchmark/benchmark.h>

#include <vector>

#include "widgets/SliceGeometry.h"

namespace {

using engine::SliceGrid;
using engine::SliceSource;
using engine::V3F_C4B_T2F;

SliceSource source() {
    SliceSource s;
    s.spriteRect = engine::Rect(0, 0, 30, 30);
    s.originalSize = engine::Size(30, 30);
    s.capInsets = engine::Rect(10, 10, 10, 10);
    s.texturePixelsWide = s.texturePixelsHigh = 32;
    return s;
}

void BM_SliceRebuild(benchmark::State& state) {
    const SliceSource s = source();
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<std::uint16_t> indices;
    for (auto _ : state) {
        engine::Size target(20 + 100 * 10, 20 + 100 * 10);
        const SliceGrid grid = engine::computeSliceGrid(s, target);
        engine::buildSliceTriangles(grid, s, engine::SliceLayout::Tiled, true, {255, 255, 255, 255}, vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_SliceRebuild);

// The anchor: only the 10^4 centre tiles' vertices and indices, written straight.
void BM_HandWrittenTiles(benchmark::State& state) {
    constexpr int n = 100;
    std::vector<V3F_C4B_T2F> vertices(16 + 4 * (n * n + 4 * n));
    std::vector<std::uint16_t> indices(static_cast<std::size_t>((n + 2) * (n + 2) * 6));
    for (auto _ : state) {
        std::size_t v = 16, k = 24;
        for (int ty = 0; ty < n; ++ty)
            for (int tx = 0; tx < n; ++tx) {
                const auto b = static_cast<std::uint16_t>(v);
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 2; ++c) {
                        V3F_C4B_T2F& out = vertices[v++];
                        out.x = 10.0f + (tx + c) * 10.0f;
                        out.y = 10.0f + (ty + r) * 10.0f;
                        out.r = out.g = out.b = out.a = 255;
                        out.u = (10.0f + c * 10.0f) / 32;
                        out.v = (20.0f - r * 10.0f) / 32;
                    }
                for (int d : {0, 1, 2, 3, 2, 1}) indices[k++] = static_cast<std::uint16_t>(b + d);
            }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_HandWrittenTiles);

}  // namespace
