#pragma once
// The sliced polygon of a stretchable image: a 4 x 4 grid whose corner cells keep their size,
// stretched or tiled edges and centre, built into 16-bit triangle lists.
#include <cstdint>
#include <vector>

#include "engine/kit/Colors.h"
#include "engine/kit/Math.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

// What of the image the slices are cut from; rectangles and sizes in points.
struct SliceSource {
    Rect spriteRect;
    bool rotated = false;
    Rect capInsets;  // zero: the middle third
    Size originalSize;
    Vec2 offset;
    float contentScale = 1;
    int texturePixelsWide = 1;
    int texturePixelsHigh = 1;
    // Which axes grow back to the borders when the target is smaller (the 3-slice: its own).
    bool growWidth = true, growHeight = true;
};

// Cell extents in texture pixels (after the trims), the stretchable part in points.
struct SliceCells {
    float leftW = 0, centreW = 0, rightW = 0;
    float topH = 0, centreH = 0, bottomH = 0;
};

struct SliceGrid {
    float u[4] = {}, v[4] = {};
    float x[4] = {}, y[4] = {};
    SliceCells cells;
    Rect capPixels;          // the insets used, thirds for a zero rectangle
    Size originalPixels;
    float sizableW = 0, sizableH = 0;  // the stretched centre, points
    bool grew = false;       // the target was smaller than the borders and grew back to them
};

// One axis of tiles: count, step (points) and the share of the last tile.
struct TileAxis {
    int count = 0;
    float step = 0;
    float lastShare = 1;
};

struct SliceCounts {
    std::int64_t vertices = 0;
    std::int64_t indices = 0;
    bool fitsSixteenBits() const { return vertices <= 65536 && indices <= 65535; }
};

// The grid for a target size; the target grows to the borders' sum when smaller.
SliceGrid computeSliceGrid(const SliceSource& source, Size& targetSize);
// A cell of `extent` points tiled by caps of `cap` points; a zero cap is not tiled.
TileAxis tileAxis(float extent, float cap);
SliceCounts tiledCounts(const TileAxis& x, const TileAxis& y, bool fillCentre);

enum class SliceLayout { Stretched, Tiled, CornersOnly };

// Fills the vertex and index arrays (old contents dropped) in the grid's layout.
void buildSliceTriangles(const SliceGrid& grid, const SliceSource& source, SliceLayout layout, bool fillCentre,
                         Color4B colour, std::vector<V3F_C4B_T2F>& vertices, std::vector<std::uint16_t>& indices);

// The 3-slice: 8 vertices in two rows (horizontal) or two columns (vertical) of the grid's
// outer lines, 3 quads stretched (18 indices), the 2 cap quads alone (CornersOnly), or the caps
// and the centre tiled along the axis.
SliceCounts threeSliceCounts(const TileAxis& axis);
void buildThreeSliceTriangles(const SliceGrid& grid, const SliceSource& source, bool horizontal, SliceLayout layout,
                              Color4B colour, std::vector<V3F_C4B_T2F>& vertices, std::vector<std::uint16_t>& indices);

}  // namespace engine
