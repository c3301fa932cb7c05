// Rebuilding a tiled 9-slice of 10^4 centre tiles (100 x 100) against a hand-written loop that
// writes the same vertices and indices (corners, centre tiles, edges; checked byte for byte
// before timing) into arrays kept from the last run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "widgets/SliceGeometry.h"

namespace {

using engine::SliceGrid;
using engine::SliceSource;
using engine::V3F_C4B_T2F;

// The insets leave a 10 x 10 centre in a 30 x 30 sprite with 10 pixels of cap on each side, so one
// centre tile is 10 units wide and high.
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
    // Both arrays live outside the loop, so their storage can be reused from one iteration to the
    // next.
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<std::uint16_t> indices;
    for (auto _ : state) {
        // 1020 on each axis: the two caps take 20 and the remaining 1000 holds 100 tiles of 10.
        engine::Size target(20 + 100 * 10, 20 + 100 * 10);
        const SliceGrid grid = engine::computeSliceGrid(s, target);
        engine::buildSliceTriangles(grid, s, engine::SliceLayout::Tiled, true, {255, 255, 255, 255}, vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_SliceRebuild);

// The anchor: the same grid, then every vertex and index written straight, each tile's corners
// from its edges.
void writeByHand(const SliceSource& s, std::vector<V3F_C4B_T2F>& vertices, std::vector<std::uint16_t>& indices) {
    // The grid is computed here as well, so both benchmarks pay for it in the timed part.
    engine::Size target(20 + 100 * 10, 20 + 100 * 10);
    const SliceGrid g = engine::computeSliceGrid(s, target);
    const engine::TileAxis ax = engine::tileAxis(g.x[2] - g.x[1], g.capPixels.size.width);
    const engine::TileAxis ay = engine::tileAxis(g.y[2] - g.y[1], g.capPixels.size.height);
    // 16 shared grid points plus four vertices a tile: 16 + 4 * (10000 + 200 + 200) = 41616. That
    // still fits the 16-bit indices, which end at 65535.
    const std::size_t n = 16 + 4 * std::size_t(ax.count * ay.count + 2 * ax.count + 2 * ay.count);
    vertices.resize(n);
    // Six indices for each cell, corners included: 102 * 102 * 6 = 62424.
    indices.resize(std::size_t((ax.count + 2) * (ay.count + 2) * 6));
    V3F_C4B_T2F* v = vertices.data();
    std::uint16_t* k = indices.data();
    auto put = [&](float x, float y, float tu, float tv) { *v++ = {x, y, 0, 255, 255, 255, 255, tu, tv}; };
    // Row by row, so grid point (i, j) has index 4 * i + j.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) put(g.x[j], g.y[i], g.u[j], g.v[i]);
    // Each base is the first point of a corner cell, and base + 4 is the point one row on. Base 10
    // gives the triangles 14, 10, 15 and 11, 15, 10.
    for (int base : {0, 2, 8, 10})
        for (int d : {4, 0, 5, 1, 5, 0}) *k++ = std::uint16_t(base + d);
    auto tile = [&](float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1) {
        // Taken before the four puts, which move v on.
        const auto b = std::uint16_t(v - vertices.data());
        put(x0, y0, u0, v0), put(x1, y0, u1, v0), put(x0, y1, u0, v1), put(x1, y1, u1, v1);
        k[0] = b, k[1] = std::uint16_t(b + 1), k[2] = std::uint16_t(b + 2), k[3] = std::uint16_t(b + 3);
        k[4] = std::uint16_t(b + 2), k[5] = std::uint16_t(b + 1);
        k += 6;
    };
    // dv is measured the other way round from du, which is why it is subtracted below.
    const float du = g.u[2] - g.u[1], dv = g.v[1] - g.v[2];
    // The last tile may be cut. A share of 0.5 would halve both its size and its piece of the
    // texture.
    auto share = [](const engine::TileAxis& a, int i) { return i == a.count - 1 ? a.lastShare : 1.0f; };
    for (int ty = 0; ty < ay.count; ++ty) {
        const float fy = share(ay, ty), y0 = g.y[1] + float(ty) * ay.step;
        for (int tx = 0; tx < ax.count; ++tx) {
            const float fx = share(ax, tx), x0 = g.x[1] + float(tx) * ax.step;
            tile(x0, x0 + ax.step * fx, y0, y0 + ay.step * fy, g.u[1], g.u[1] + du * fx, g.v[1], g.v[1] - dv * fy);
        }
    }
    // The far edge is start plus difference, which in floats need not equal the next grid line to
    // the last bit, and the check compares bits.
    for (int side : {0, 2})
        for (int ty = 0; ty < ay.count; ++ty) {
            const float fy = share(ay, ty), y0 = g.y[1] + float(ty) * ay.step;
            tile(g.x[side], g.x[side] + (g.x[side + 1] - g.x[side]), y0, y0 + ay.step * fy, g.u[side],
                 g.u[side] + (g.u[side + 1] - g.u[side]), g.v[1], g.v[1] - dv * fy);
        }
    // Row 2 goes before row 0 because the check compares the order too.
    for (int row : {2, 0})
        for (int tx = 0; tx < ax.count; ++tx) {
            const float fx = share(ax, tx), x0 = g.x[1] + float(tx) * ax.step;
            tile(x0, x0 + ax.step * fx, g.y[row], g.y[row] + (g.y[row + 1] - g.y[row]), g.u[1], g.u[1] + du * fx,
                 g.v[row], g.v[row] + (g.v[row + 1] - g.v[row]));
        }
}

void BM_HandWrittenTiles(benchmark::State& state) {
    const SliceSource s = source();
    std::vector<V3F_C4B_T2F> vertices, engineVertices;
    std::vector<std::uint16_t> indices, engineIndices;
    // This first run also sizes the arrays, so the timed runs resize to the same length.
    writeByHand(s, vertices, indices);
    engine::Size target(20 + 100 * 10, 20 + 100 * 10);
    engine::buildSliceTriangles(engine::computeSliceGrid(s, target), s, engine::SliceLayout::Tiled, true,
                                {255, 255, 255, 255}, engineVertices, engineIndices);
    // The sizes are compared first, so memcmp cannot read past the shorter array.
    if (vertices.size() != engineVertices.size() || indices != engineIndices ||
        std::memcmp(vertices.data(), engineVertices.data(), vertices.size() * sizeof(V3F_C4B_T2F)) != 0)
        return state.SkipWithError("not the engine's triangles");
    for (auto _ : state) {
        writeByHand(s, vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices.size());
}
BENCHMARK(BM_HandWrittenTiles);

}  // namespace
