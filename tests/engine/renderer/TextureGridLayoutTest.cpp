// Texture grid cells: counts, the order cells are handed out, placement and refusals.
#include <gtest/gtest.h>

#include "engine/renderer/TextureGridLayout.h"

namespace engine {
namespace {

TEST(TextureGridLayout, CellsAreCountedAndHandedOutFromTheLastColumnAndRow) {
    TextureGridLayout grid;
    ASSERT_TRUE(grid.init(256, 256, 64, 64));
    EXPECT_EQ(grid.getColumns(), 4);
    EXPECT_EQ(grid.getRows(), 4);
    EXPECT_EQ(grid.getFreeCells().size(), 16u);
    EXPECT_EQ(grid.getFreeCells().front(), (GridCell{0, 0}));
    // The free list runs down each column before moving to the next: index 1 is column 0, row 1.
    // It is consumed from the back, so {3, 3} goes first and {3, 2} second.
    EXPECT_EQ(grid.getFreeCells()[1], (GridCell{0, 1}));

    const GridCell first = grid.takeFreeCell();
    const GridCell second = grid.takeFreeCell();
    // Column 3 and row 3 start at 3 * 64 = 192. The width and height are those of the image, which
    // may be smaller than the cell.
    EXPECT_EQ(grid.rectFor(first, 40, 20), (GridRect{192, 192, 40, 20}));
    EXPECT_EQ(grid.rectFor(second, 64, 64), (GridRect{192, 128, 64, 64}));
    // The cell returned last is handed out first, ahead of the untouched {3, 1}. The count is 16 -
    // 2 + 1 - 1 = 14.
    grid.giveBack(first);
    EXPECT_EQ(grid.takeFreeCell(), first);
    EXPECT_EQ(grid.getFreeCells().size(), 14u);
}

TEST(TextureGridLayout, LeftoverPixelsBelongToNoCellAndLargeImagesDoNotFit) {
    TextureGridLayout grid;
    // 100 / 30 gives 3 columns and 3 rows; the remaining 10 pixels on each axis stay unused.
    ASSERT_TRUE(grid.init(100, 100, 30, 30));
    EXPECT_EQ(grid.getColumns(), 3);
    EXPECT_EQ(grid.getRows(), 3);
    // An image exactly as large as a cell fits; one pixel more on either axis is refused, however
    // small the other.
    EXPECT_TRUE(grid.fits(30, 30));
    EXPECT_FALSE(grid.fits(31, 10));
    EXPECT_FALSE(grid.fits(10, 31));

    // 20 / 32 gives no column. The init still succeeds, so callers have to ask for a free cell
    // rather than rely on its result.
    TextureGridLayout narrow;
    ASSERT_TRUE(narrow.init(20, 64, 32, 32));
    EXPECT_FALSE(narrow.hasFreeCell());
}

TEST(TextureGridLayout, RefusesZeroCellsAndMoreThan256ColumnsOrRows) {
    struct Case {
        int width, height;
        unsigned cellWidth, cellHeight;
        bool accepted;
    };
    // The limit applies to the count, not to the pixels: 2569 / 10 is 256 rows and passes, 2570 /
    // 10 is 257 and is refused.
    const Case cases[] = {
        {64, 64, 0, 8, false},          {64, 64, 8, 0, false},
        {64, 64, 0x10000, 8, false},    // taken as 16 bits: 0
        {64, 64, 0x10008, 8, true},     // taken as 16 bits: 8
        {257, 4, 1, 1, false},          {256, 256, 1, 1, true},
        {4, 2569, 4, 10, true},         {4, 2570, 4, 10, false},
        {-64, 64, 8, 8, false},
    };
    for (const Case& c : cases) {
        TextureGridLayout grid;
        EXPECT_EQ(grid.init(c.width, c.height, c.cellWidth, c.cellHeight), c.accepted)
            << c.width << "x" << c.height << " cells " << c.cellWidth << "x" << c.cellHeight;
    }
    // The largest grid accepted has 256 * 256 = 65536 cells, with column and row indices from 0 to
    // 255.
    TextureGridLayout full;
    ASSERT_TRUE(full.init(256, 256, 1, 1));
    EXPECT_EQ(full.takeFreeCell(), (GridCell{255, 255}));
}

}  // namespace
}  // namespace engine
