#include "widgets/SliceGeometry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <type_traits>

namespace engine {
namespace {

// Fractions below this are float noise of a whole number of tiles, not a sliver tile.
constexpr float kShareEpsilon = 1e-4f;

Rect scaled(const Rect& r, float s) { return {r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s}; }

struct Trims {
    float left = 0, top = 0, right = 0, bottom = 0;
};

void computeUVs(const SliceSource& src, SliceGrid& g, const Trims& trim) {
    const Rect& cap = g.capPixels;
    const Size& orig = g.originalPixels;
    SliceCells& c = g.cells;
    if (!src.rotated) {
        c.leftW = cap.origin.x - trim.left;
        c.centreW = cap.size.width;
        c.rightW = orig.width - (cap.origin.x + cap.size.width) - trim.right;
        c.topH = cap.origin.y - trim.top;
        c.centreH = cap.size.height;
        c.bottomH = orig.height - (cap.origin.y + cap.size.height) - trim.bottom;
    } else {
        c.leftW = orig.height - cap.size.height - cap.origin.y - trim.bottom;
        c.centreW = cap.size.height;
        c.rightW = cap.origin.y - trim.top;
        c.topH = cap.origin.x - trim.left;
        c.centreH = cap.size.width;
        c.bottomH = orig.width - (cap.origin.x + cap.size.width) - trim.right;
    }
    // A border trimmed away entirely leaves its rest to the centre.
    for (float* side : {&c.leftW, &c.rightW}) {
        if (*side < 0) c.centreW += *side, *side = 0;
    }
    for (float* side : {&c.topH, &c.bottomH}) {
        if (*side < 0) c.centreH += *side, *side = 0;
    }
    const Rect t = scaled(src.spriteRect, src.contentScale);
    const float w = static_cast<float>(src.texturePixelsWide), h = static_cast<float>(src.texturePixelsHigh);
    g.u[0] = t.origin.x / w;
    g.u[1] = (t.origin.x + c.leftW) / w;
    g.u[2] = (t.origin.x + c.leftW + c.centreW) / w;
    g.u[3] = (t.origin.x + (src.rotated ? t.size.height : t.size.width)) / w;
    if (!src.rotated) {
        g.v[0] = (t.origin.y + t.size.height) / h;
        g.v[1] = (t.origin.y + c.topH + c.centreH) / h;
        g.v[2] = (t.origin.y + c.topH) / h;
        g.v[3] = t.origin.y / h;
    } else {
        g.v[0] = t.origin.y / h;
        g.v[1] = (t.origin.y + c.topH) / h;
        g.v[2] = (t.origin.y + c.topH + c.centreH) / h;
        g.v[3] = (t.origin.y + t.size.width) / h;
    }
}

// One axis of the positions: borders, trims (points) and the target extent.
struct AxisLayout {
    float p[4];
    float sizable;
};

// A trimmed-away low border (left, bottom) moves the origin; a high one only shrinks the centre.
AxisLayout layoutAxis(float low, float centre, float high, float offLow, float offHigh, float& target, bool grow,
                      bool& grew) {
    float sizable = target - low - high;
    if (sizable < 0 && grow) {
        sizable = 0;
        target = low + high;
        grew = true;
    }
    const float kept = sizable;
    const float scale = centre > 0 ? sizable / centre : 0;
    low -= offLow;
    high -= offHigh;
    if (low < 0) {
        offLow -= (scale - 1) * low;
        sizable += scale * low;
        low = 0;
    }
    if (high < 0) {
        sizable += scale * high;
        high = 0;
    }
    AxisLayout a{};
    a.sizable = kept;
    a.p[0] = offLow;
    if (sizable >= 0) {
        a.p[1] = low + offLow;
        a.p[2] = a.p[1] + sizable;
        a.p[3] = a.p[2] + high;
    } else {
        const float s = low + high > 0 ? target / (low + high) : 0;
        a.p[1] = a.p[2] = s * low + offLow;
        a.p[3] = a.p[2] + s * high;
    }
    return a;
}

}  // namespace

SliceGrid computeSliceGrid(const SliceSource& src, Size& target) {
    const float csf = src.contentScale;
    SliceGrid g;
    Rect cap = scaled(src.capInsets, csf);
    const Rect tex = scaled(src.spriteRect, csf);
    const Size orig{src.originalSize.width * csf, src.originalSize.height * csf};
    const Vec2 off{src.offset.x * csf, src.offset.y * csf};
    Trims trim;
    trim.left = (orig.width - tex.size.width) / 2 + off.x;
    trim.right = (orig.width - tex.size.width) - trim.left;
    trim.bottom = (orig.height - tex.size.height) / 2 + off.y;
    trim.top = (orig.height - tex.size.height) - trim.bottom;
    if (cap == Rect()) cap = Rect(orig.width / 3, orig.height / 3, orig.width / 3, orig.height / 3);
    g.capPixels = cap;
    g.originalPixels = orig;
    computeUVs(src, g, trim);

    const float leftW = cap.origin.x / csf, centreW = cap.size.width / csf;
    const float rightW = (orig.width - (cap.origin.x + cap.size.width)) / csf;
    const float topH = cap.origin.y / csf, centreH = cap.size.height / csf;
    const float bottomH = (orig.height - (cap.origin.y + cap.size.height)) / csf;
    const AxisLayout columns = layoutAxis(leftW, centreW, rightW, trim.left / csf, trim.right / csf, target.width, src.growWidth,
                                         g.grew);
    const AxisLayout rows = layoutAxis(bottomH, centreH, topH, trim.bottom / csf, trim.top / csf, target.height, src.growHeight,
                                      g.grew);
    for (int i = 0; i < 4; ++i) g.x[i] = columns.p[i], g.y[i] = rows.p[i];
    g.sizableW = columns.sizable;
    g.sizableH = rows.sizable;
    return g;
}

TileAxis tileAxis(float extent, float cap) {
    TileAxis a;
    if (extent <= 0) return a;
    if (cap <= 0) {
        // No cap to repeat: the cell is one stretched tile.
        a.count = 1;
        a.step = extent;
        return a;
    }
    const float f = extent / cap;
    const float whole = std::floor(f);
    const float share = f - whole;
    a.step = cap;
    if (share > kShareEpsilon) {
        a.count = static_cast<int>(whole) + 1;
        a.lastShare = share;
    } else {
        a.count = static_cast<int>(whole);
    }
    return a;
}

SliceCounts tiledCounts(const TileAxis& x, const TileAxis& y, bool fillCentre) {
    const std::int64_t nx = x.count, ny = y.count;
    SliceCounts c;
    c.indices = fillCentre ? (nx + 2) * (ny + 2) * 6 : (nx + ny + 2) * 12;
    c.vertices = 16 + 4 * (nx * ny + 2 * nx + 2 * ny);
    return c;
}

namespace {

// Index orders of one quad: grid cells, tiles, and the vertical three-slice's cells.
using QuadOrder = std::array<int, 6>;
constexpr QuadOrder kGridOrder{4, 0, 5, 1, 5, 0}, kTileOrder{0, 1, 2, 3, 2, 1}, kColumnOrder{2, 0, 3, 1, 3, 0};

// One column or row of tiles: its two lines (points) and the texture coordinate at each.
struct TileSpan {
    float p[2], t[2];
};

float share(const TileAxis& a, int i) { return i == a.count - 1 ? a.lastShare : 1.0f; }

// The spans of an axis's tiles from `origin`, the texture running from t0 by dt a whole tile
// (backwards when `down`). Worked out once per column or row, not at each tile it bounds.
void tileSpans(TileSpan* spans, const TileAxis& a, float origin, float t0, float dt, bool down) {
    for (int i = 0; i < a.count; ++i) {
        const float f = share(a, i);
        for (int k = 0; k < 2; ++k) {
            spans[i].p[k] = origin + i * a.step + k * a.step * f;
            spans[i].t[k] = down ? t0 - k * dt * f : t0 + k * dt * f;
        }
    }
}

// The span between two lines, the texture running from t0 by dt.
TileSpan lineSpan(float p0, float p1, float t0, float dt, bool down = false) {
    TileSpan s;
    for (int k = 0; k < 2; ++k) {
        s.p[k] = p0 + k * (p1 - p0);
        s.t[k] = down ? t0 - k * dt : t0 + k * dt;
    }
    return s;
}

// Writes into arrays sized beforehand for the whole layout.
struct Builder {
    V3F_C4B_T2F* verts;
    std::uint16_t* indices;
    Color4B colour;
    std::size_t next = 0;  // the first vertex not yet written

    void vertex(float x, float y, float u, float v) {
        verts[next++] = {x, y, 0, colour.r, colour.g, colour.b, colour.a, u, v};
    }
    void quad(int base, const QuadOrder& order) {
        // Unrolled: as a loop, the six stores cost a tile more than its four vertices.
        std::uint16_t* k = indices;
#pragma GCC unroll 6
        for (int i = 0; i < 6; ++i) k[i] = static_cast<std::uint16_t>(base + order[i]);
        indices = k + 6;
    }
    void gridQuad(int i, int j) { quad(4 * i + j, kGridOrder); }
    // The tile where a column and a row cross, corners (c, r) in the order (0, 0), (1, 0),
    // (0, 1), (1, 1); rotated, u runs along the row and v along the column.
    // Forced inline: called, a tile costs more than its vertices.
    template <bool kRotated>
    [[gnu::always_inline]] void tile(const TileSpan& column, const TileSpan& row, const QuadOrder& order = kTileOrder) {
        const int b = static_cast<int>(next);
        auto corner = [&](int c, int r) {
            if (kRotated)
                vertex(column.p[c], row.p[r], row.t[r], column.t[c]);
            else
                vertex(column.p[c], row.p[r], column.t[c], row.t[r]);
        };
        corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1);
        quad(b, order);
    }
};

// Calls place(std::bool_constant<rotated>): the tile loops without a test at each tile.
template <class Place>
void byRotation(bool rotated, Place place) {
    if (rotated)
        place(std::true_type{});
    else
        place(std::false_type{});
}

}  // namespace

void buildSliceTriangles(const SliceGrid& g, const SliceSource& src, SliceLayout layout, bool fillCentre, Color4B colour,
                         std::vector<V3F_C4B_T2F>& verts, std::vector<std::uint16_t>& indices) {
    const float csf = src.contentScale;
    const TileAxis ax = layout == SliceLayout::Tiled ? tileAxis(g.x[2] - g.x[1], g.capPixels.size.width / csf) : TileAxis{};
    const TileAxis ay = layout == SliceLayout::Tiled ? tileAxis(g.y[2] - g.y[1], g.capPixels.size.height / csf) : TileAxis{};
    SliceCounts counts{16, layout == SliceLayout::CornersOnly ? 24 : fillCentre ? 54 : 48};
    if (layout == SliceLayout::Tiled) counts = tiledCounts(ax, ay, fillCentre);
    verts.resize(static_cast<std::size_t>(counts.vertices));
    indices.resize(static_cast<std::size_t>(counts.indices));
    Builder b{verts.data(), indices.data(), colour};
    const bool rot = src.rotated;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) b.vertex(g.x[j], g.y[i], rot ? g.u[i] : g.u[j], rot ? g.v[j] : g.v[i]);
    if (layout == SliceLayout::Stretched) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (fillCentre || i != 1 || j != 1) b.gridQuad(i, j);
        return;
    }
    for (auto [i, j] : {std::pair{0, 0}, {0, 2}, {2, 0}, {2, 2}}) b.gridQuad(i, j);
    if (layout == SliceLayout::CornersOnly) return;

    const float *x = g.x, *y = g.y, *u = g.u, *v = g.v;
    const float du = u[2] - u[1];
    const float dv = rot ? v[2] - v[1] : v[1] - v[2];
    // Rotated, the columns run along v and the rows along u; unrotated, v falls along the rows.
    std::vector<TileSpan> spans(static_cast<std::size_t>(ax.count + ay.count));
    TileSpan* const columns = spans.data();
    TileSpan* const rows = columns + ax.count;
    tileSpans(columns, ax, x[1], rot ? v[1] : u[1], rot ? dv : du, false);
    tileSpans(rows, ay, y[1], rot ? u[1] : v[1], rot ? du : dv, !rot);
    const float* columnT = rot ? v : u;
    const float* rowT = rot ? u : v;
    byRotation(rot, [&](auto rotated) {
        constexpr bool kRotated = decltype(rotated)::value;
        // A row or column kept across a loop is a local: the vertex stores, which may alias the
        // spans, then leave it in registers.
        if (fillCentre)
            for (int ty = 0; ty < ay.count; ++ty) {
                const TileSpan row = rows[ty];
                for (int tx = 0; tx < ax.count; ++tx) b.tile<kRotated>(columns[tx], row);
            }
        // Left, then right edge: their own columns, tiled along y.
        for (int side : {0, 2}) {
            const TileSpan column = lineSpan(x[side], x[side + 1], columnT[side], columnT[side + 1] - columnT[side]);
            for (int ty = 0; ty < ay.count; ++ty) b.tile<kRotated>(column, rows[ty]);
        }
        // Top (row 2), then bottom (row 0) edge, tiled along x.
        for (int r : {2, 0}) {
            const TileSpan row = lineSpan(y[r], y[r + 1], rowT[r], rowT[r + 1] - rowT[r]);
            for (int tx = 0; tx < ax.count; ++tx) b.tile<kRotated>(columns[tx], row);
        }
    });
    // The centre's vertices, not written when it is not filled, stay zero at the end.
    std::fill(verts.begin() + static_cast<std::ptrdiff_t>(b.next), verts.end(), V3F_C4B_T2F{});
}

SliceCounts threeSliceCounts(const TileAxis& axis) {
    const std::int64_t n = axis.count;
    return {8 + 4 * n, (n + 2) * 6};
}

void buildThreeSliceTriangles(const SliceGrid& g, const SliceSource& src, bool horizontal, SliceLayout layout,
                              Color4B colour, std::vector<V3F_C4B_T2F>& verts, std::vector<std::uint16_t>& indices) {
    const float csf = src.contentScale;
    TileAxis axis;
    if (layout == SliceLayout::Tiled) {
        axis = horizontal ? tileAxis(g.x[2] - g.x[1], g.capPixels.size.width / csf)
                          : tileAxis(g.y[2] - g.y[1], g.capPixels.size.height / csf);
    }
    const SliceCounts counts = layout == SliceLayout::Tiled      ? threeSliceCounts(axis)
                               : layout == SliceLayout::Stretched ? SliceCounts{8, 18}
                                                                  : SliceCounts{8, 12};
    verts.resize(static_cast<std::size_t>(counts.vertices));
    indices.resize(static_cast<std::size_t>(counts.indices));
    Builder b{verts.data(), indices.data(), colour};
    const bool rot = src.rotated;
    const float *x = g.x, *y = g.y, *u = g.u, *v = g.v;
    if (horizontal) {
        // Two rows (the bottom and top lines), four columns.
        for (int r = 0; r < 2; ++r)
            for (int j = 0; j < 4; ++j) b.vertex(x[j], y[3 * r], rot ? u[2 * r] : u[j], rot ? v[j] : v[2 * r]);
    } else {
        // Four rows, two columns (the left and right lines).
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 2; ++c) b.vertex(x[3 * c], y[i], rot ? u[i] : u[1 + c], rot ? v[1 + c] : v[i]);
    }
    auto capQuad = [&](int k) {
        if (horizontal) {
            b.quad(k, kGridOrder);
        } else {
            b.quad(2 * k, kColumnOrder);
        }
    };
    for (int k = 0; k < 3; ++k)
        if (k != 1 || layout == SliceLayout::Stretched) capQuad(k);
    if (layout != SliceLayout::Tiled) return;

    const float du = u[2] - u[1];
    const float dv = rot ? v[2] - v[1] : v[1] - v[2];
    std::vector<TileSpan> spans(static_cast<std::size_t>(axis.count));
    if (horizontal) {
        // The tiles' columns between the bottom and top lines.
        tileSpans(spans.data(), axis, x[1], rot ? v[1] : u[1], rot ? dv : du, false);
        const TileSpan row = rot ? lineSpan(y[0], y[3], u[0], u[2] - u[1]) : lineSpan(y[0], y[3], v[0], dv, true);
        byRotation(rot, [&](auto rotated) {
            for (const TileSpan& column : spans) b.tile<decltype(rotated)::value>(column, row);
        });
    } else {
        // The tiles' rows between the left and right lines.
        tileSpans(spans.data(), axis, y[1], rot ? u[1] : v[1], rot ? du : dv, !rot);
        const TileSpan column = rot ? lineSpan(x[0], x[3], v[0], v[2] - v[1]) : lineSpan(x[0], x[3], u[0], u[2] - u[1]);
        byRotation(rot, [&](auto rotated) {
            for (const TileSpan& row : spans) b.tile<decltype(rotated)::value>(column, row, kColumnOrder);
        });
    }
}

}  // namespace engine
