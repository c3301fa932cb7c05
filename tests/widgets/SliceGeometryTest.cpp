// Tiled slices against tiles written one by one, each corner from its own tile's edges, bit
// for bit: random images (rotated, trimmed, scaled, zero insets), both centre fills, and the
// three-slice along both axes.
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "widgets/SliceGeometry.h"

namespace engine {
namespace {

using Order = std::array<int, 6>;
constexpr Order kTile{0, 1, 2, 3, 2, 1}, kColumn{2, 0, 3, 1, 3, 0};

// One tile's edges: x and the texture coordinate along x, y and the one along y.
struct Edges {
    float x0, x1, s0, s1, y0, y1, t0, t1;
};

struct Tiles {
    // gridVertices: the vertices before the first tile's.
    Tiles(Color4B colour, bool rotated, int gridVertices)
        : colour(colour), rotated(rotated), gridVertices(gridVertices) {}
    Color4B colour;
    bool rotated;
    int gridVertices;
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<std::uint16_t> indices;

    // Rotated, u runs along y and v along x.
    void tile(const Edges& e, const Order& order = kTile) {
        const int base = gridVertices + static_cast<int>(vertices.size());
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                const float s = c ? e.s1 : e.s0, t = r ? e.t1 : e.t0;
                vertices.push_back({c ? e.x1 : e.x0, r ? e.y1 : e.y0, 0, colour.r, colour.g, colour.b, colour.a,
                                    rotated ? t : s, rotated ? s : t});
            }
        for (int d : order) indices.push_back(static_cast<std::uint16_t>(base + d));
    }
};

float share(const TileAxis& a, int i) { return i == a.count - 1 ? a.lastShare : 1.0f; }

// Tile i of an axis from `origin`, its texture coordinate from t0 by dt a whole tile
// (backwards when `down`).
void along(const TileAxis& a, int i, float origin, float t0, float dt, bool down, float& p0, float& p1, float& s0,
           float& s1) {
    const float f = share(a, i);
    p0 = origin + float(i) * a.step;
    p1 = p0 + a.step * f;
    s0 = t0;
    s1 = down ? t0 - dt * f : t0 + dt * f;
}

// The tiles of buildSliceTriangles' tiled layout: centre, left and right, top and bottom.
void nineSliceTiles(const SliceGrid& g, const TileAxis& ax, const TileAxis& ay, bool fill, Tiles& out) {
    const bool rot = out.rotated;
    const float du = g.u[2] - g.u[1], dv = rot ? g.v[2] - g.v[1] : g.v[1] - g.v[2];
    const float* st = rot ? g.v : g.u;  // along x
    const float* tt = rot ? g.u : g.v;  // along y
    const float sd = rot ? dv : du, td = rot ? du : dv;
    Edges e{};
    if (fill)
        for (int ty = 0; ty < ay.count; ++ty)
            for (int tx = 0; tx < ax.count; ++tx) {
                along(ax, tx, g.x[1], st[1], sd, false, e.x0, e.x1, e.s0, e.s1);
                along(ay, ty, g.y[1], tt[1], td, !rot, e.y0, e.y1, e.t0, e.t1);
                out.tile(e);
            }
    for (int side : {0, 2})
        for (int ty = 0; ty < ay.count; ++ty) {
            e.x0 = g.x[side], e.x1 = g.x[side] + (g.x[side + 1] - g.x[side]);
            e.s0 = st[side], e.s1 = st[side] + (st[side + 1] - st[side]);
            along(ay, ty, g.y[1], tt[1], td, !rot, e.y0, e.y1, e.t0, e.t1);
            out.tile(e);
        }
    for (int row : {2, 0})
        for (int tx = 0; tx < ax.count; ++tx) {
            along(ax, tx, g.x[1], st[1], sd, false, e.x0, e.x1, e.s0, e.s1);
            e.y0 = g.y[row], e.y1 = g.y[row] + (g.y[row + 1] - g.y[row]);
            e.t0 = tt[row], e.t1 = tt[row] + (tt[row + 1] - tt[row]);
            out.tile(e);
        }
}

// The tiles of buildThreeSliceTriangles' tiled layout, between the grid's outer lines.
void threeSliceTiles(const SliceGrid& g, const TileAxis& axis, bool horizontal, Tiles& out) {
    const bool rot = out.rotated;
    const float du = g.u[2] - g.u[1], dv = rot ? g.v[2] - g.v[1] : g.v[1] - g.v[2];
    Edges e{};
    for (int i = 0; i < axis.count; ++i) {
        if (horizontal) {
            along(axis, i, g.x[1], rot ? g.v[1] : g.u[1], rot ? dv : du, false, e.x0, e.x1, e.s0, e.s1);
            e.y0 = g.y[0], e.y1 = g.y[0] + (g.y[3] - g.y[0]);
            e.t0 = rot ? g.u[0] : g.v[0];
            e.t1 = rot ? g.u[0] + (g.u[2] - g.u[1]) : g.v[0] - dv;
            out.tile(e);
        } else {
            along(axis, i, g.y[1], rot ? g.u[1] : g.v[1], rot ? du : dv, !rot, e.y0, e.y1, e.t0, e.t1);
            e.x0 = g.x[0], e.x1 = g.x[0] + (g.x[3] - g.x[0]);
            e.s0 = rot ? g.v[0] : g.u[0];
            e.s1 = rot ? g.v[0] + (g.v[2] - g.v[1]) : g.u[0] + (g.u[2] - g.u[1]);
            out.tile(e, kColumn);
        }
    }
}

// The built arrays from the first tile on (after the grid's vertices and its quads).
void expectTiles(const std::vector<V3F_C4B_T2F>& vertices, const std::vector<std::uint16_t>& indices,
                 std::size_t gridIndices, const Tiles& want, int at) {
    const std::size_t gridVertices = static_cast<std::size_t>(want.gridVertices);
    ASSERT_EQ(vertices.size(), gridVertices + want.vertices.size()) << "case " << at;
    ASSERT_EQ(indices.size(), gridIndices + want.indices.size()) << "case " << at;
    // No tiles leave both ranges empty, and memcmp may not be given an empty vector's null data.
    const std::size_t bytes = want.vertices.size() * sizeof(V3F_C4B_T2F);
    EXPECT_TRUE(bytes == 0 || std::memcmp(vertices.data() + gridVertices, want.vertices.data(), bytes) == 0)
        << "case " << at;
    EXPECT_TRUE(std::equal(want.indices.begin(), want.indices.end(), indices.begin() + gridIndices)) << "case " << at;
}

TEST(SliceGeometry, TiledSlicesAreTheirTilesWrittenOneByOne) {
    std::mt19937 rng(77);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int rotatedWithSlivers = 0;
    for (int at = 0; at < 400; ++at) {
        SliceSource s;
        s.spriteRect = Rect(uniform(0, 64), uniform(0, 64), uniform(8, 48), uniform(8, 48));
        s.rotated = at % 2;
        // Every fifth without insets: the middle third.
        if (at % 5) s.capInsets = Rect(uniform(1, 12), uniform(1, 12), uniform(1, 12), uniform(1, 12));
        s.originalSize = Size(s.spriteRect.size.width + uniform(0, 8), s.spriteRect.size.height + uniform(0, 8));
        s.offset = Vec2(uniform(-2, 2), uniform(-2, 2));
        s.contentScale = std::array{1.0f, 2.0f, 0.5f}[at % 3];
        s.texturePixelsWide = 128 + at % 97;
        s.texturePixelsHigh = 256 - at % 61;
        Size target(uniform(0, 500), uniform(0, 500));
        const SliceGrid g = computeSliceGrid(s, target);
        const float csf = s.contentScale;
        const TileAxis ax = tileAxis(g.x[2] - g.x[1], g.capPixels.size.width / csf);
        const TileAxis ay = tileAxis(g.y[2] - g.y[1], g.capPixels.size.height / csf);
        if (s.rotated && (ax.lastShare < 1 || ay.lastShare < 1)) ++rotatedWithSlivers;
        const Color4B colour{static_cast<std::uint8_t>(at), 200, 17, static_cast<std::uint8_t>(255 - at)};
        std::vector<V3F_C4B_T2F> vertices;
        std::vector<std::uint16_t> indices;
        for (bool fill : {true, false}) {
            buildSliceTriangles(g, s, SliceLayout::Tiled, fill, colour, vertices, indices);
            Tiles want(colour, s.rotated, 16);
            nineSliceTiles(g, ax, ay, fill, want);
            // Unfilled, the centre's vertices stay at the end, zero.
            const std::size_t centre = fill ? 0 : 4 * std::size_t(ax.count * ay.count);
            want.vertices.resize(want.vertices.size() + centre, V3F_C4B_T2F{});
            expectTiles(vertices, indices, 24, want, at);
        }
        for (bool horizontal : {true, false}) {
            buildThreeSliceTriangles(g, s, horizontal, SliceLayout::Tiled, colour, vertices, indices);
            Tiles want(colour, s.rotated, 8);
            threeSliceTiles(g, horizontal ? ax : ay, horizontal, want);
            expectTiles(vertices, indices, 12, want, at);
        }
    }
    EXPECT_GT(rotatedWithSlivers, 50);
}

}  // namespace
}  // namespace engine
