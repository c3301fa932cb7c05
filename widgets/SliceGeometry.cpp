#include "widgets/SliceGeometry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>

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
        for (int d : order) *indices++ = static_cast<std::uint16_t>(base + d);
    }
    void gridQuad(int i, int j) { quad(4 * i + j, kGridOrder); }
    // A tile from its corners (c, r) in the order (0, 0), (1, 0), (0, 1), (1, 1).
    template <class Corner>
    [[gnu::always_inline]] void tile(Corner corner, const QuadOrder& order = kTileOrder) {
        const int b = static_cast<int>(next);
        corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1);
        quad(b, order);
    }
};

// A grid's lines and texture coordinates by value.
struct GridLines {
    explicit GridLines(const SliceGrid& g) {
        for (int i = 0; i < 4; ++i) x[i] = g.x[i], y[i] = g.y[i], u[i] = g.u[i], v[i] = g.v[i];
    }
    float x[4], y[4], u[4], v[4];
};

float share(const TileAxis& a, int i) { return i == a.count - 1 ? a.lastShare : 1.0f; }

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

    // The grid copied to locals: the vertex stores cannot alias them, so the tile loops keep
    // them in registers instead of reading them again for every vertex.
    const GridLines lines(g);
    const float *x = lines.x, *y = lines.y, *u = lines.u, *v = lines.v;
    const float du = u[2] - u[1];
    const float dv = rot ? v[2] - v[1] : v[1] - v[2];
    // The corner functions are forced inline: called, they cost more than the vertices.
    auto tileX = [&](int tx, int c, float fx) __attribute__((always_inline)) {
        return x[1] + tx * ax.step + c * ax.step * fx;
    };
    auto tileY = [&](int ty, int r, float fy) __attribute__((always_inline)) {
        return y[1] + ty * ay.step + r * ay.step * fy;
    };
    if (fillCentre) {
        for (int ty = 0; ty < ay.count; ++ty) {
            const float fy = share(ay, ty);
            for (int tx = 0; tx < ax.count; ++tx) {
                const float fx = share(ax, tx);
                b.tile([&](int c, int r) __attribute__((always_inline)) {
                    if (rot) {
                        b.vertex(tileX(tx, c, fx), tileY(ty, r, fy), u[1] + r * du * fy, v[1] + c * dv * fx);
                    } else {
                        b.vertex(tileX(tx, c, fx), tileY(ty, r, fy), u[1] + c * du * fx, v[1] - r * dv * fy);
                    }
                });
            }
        }
    }
    // Left, then right edge: their own columns, tiled along y.
    for (int side : {0, 2}) {
        for (int ty = 0; ty < ay.count; ++ty) {
            const float fy = share(ay, ty);
            b.tile([&](int c, int r) __attribute__((always_inline)) {
                const float px = x[side] + c * (x[side + 1] - x[side]);
                if (rot) {
                    b.vertex(px, tileY(ty, r, fy), u[1] + r * du * fy, v[side] + c * (v[side + 1] - v[side]));
                } else {
                    b.vertex(px, tileY(ty, r, fy), u[side] + c * (u[side + 1] - u[side]), v[1] - r * dv * fy);
                }
            });
        }
    }
    // Top (row 2), then bottom (row 0) edge, tiled along x.
    for (int row : {2, 0}) {
        for (int tx = 0; tx < ax.count; ++tx) {
            const float fx = share(ax, tx);
            b.tile([&](int c, int r) __attribute__((always_inline)) {
                const float py = y[row] + r * (y[row + 1] - y[row]);
                if (rot) {
                    b.vertex(tileX(tx, c, fx), py, u[row] + r * (u[row + 1] - u[row]), v[1] + c * dv * fx);
                } else {
                    b.vertex(tileX(tx, c, fx), py, u[1] + c * du * fx, v[row] + r * (v[row + 1] - v[row]));
                }
            });
        }
    }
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
    const GridLines lines(g);
    const float *x = lines.x, *y = lines.y, *u = lines.u, *v = lines.v;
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
    for (int t = 0; t < axis.count; ++t) {
        const float f = share(axis, t);
        if (horizontal) {
            b.tile([&](int c, int r) __attribute__((always_inline)) {
                const float px = x[1] + t * axis.step + c * axis.step * f, py = y[0] + r * (y[3] - y[0]);
                if (rot) {
                    b.vertex(px, py, u[0] + r * (u[2] - u[1]), v[1] + c * dv * f);
                } else {
                    b.vertex(px, py, u[1] + c * du * f, v[0] - r * dv);
                }
            });
        } else {
            b.tile(
                [&](int c, int r) {
                    const float px = x[0] + c * (x[3] - x[0]), py = y[1] + t * axis.step + r * axis.step * f;
                    if (rot) {
                        b.vertex(px, py, u[1] + r * du * f, v[0] + c * (v[2] - v[1]));
                    } else {
                        b.vertex(px, py, u[0] + c * (u[2] - u[1]), v[1] - r * dv * f);
                    }
                },
                kColumnOrder);
        }
    }
}

}  // namespace engine
