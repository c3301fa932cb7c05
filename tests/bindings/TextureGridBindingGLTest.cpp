// CTextureGrid and CTextureGridCache through scripts with the real render thread: cells,
// frames placed synchronously and asynchronously, the cache's keys and its release of frames.
#include "ResourceGLHost.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Scripts place PNG files of known sizes into grids, directly or through the cache, and the tests
// follow the count of free cells to see who holds what. Cells are 32 pixels wide where files are
// placed, so the 10 and 12 pixel images fit and the 80 pixel one does not. The path in missing is
// never written, which gives a load that fails. Asynchronous placements need frames to run before
// their result can be checked.
class TextureGridBinding : public ResourceBindingGLTest {
protected:
    void SetUp() override {
        ResourceBindingGLTest::SetUp();
        // Small and large PNG files to place.
        run("def png(name, size):\n"
            "    img = CImageObject(); img.InitWithRawData(bytes([200, 10, 10, 255]) * (size * size), size, size, 32)\n"
            "    path = os.path.join(folder, name); assert img.SaveToFile(path, isToRGB=False); return path\n"
            "small = png('small.png', 10); other = png('other.png', 12); big = png('big.png', 80)\n"
            "missing = os.path.join(folder, 'missing.png')");
    }
};

TEST_F(TextureGridBinding, CellsOfAGrid) {
    // 256 / 64 gives 4 columns and 4 rows, so 16 free cells. The texture name is read before
    // initialization, when it is still 0.
    run("g = CTextureGrid(); name0 = g.GetName(); ok = g.InitWithGridPixelSize(256, 256, 64, 64, 2)");
    EXPECT_EQ(evalText("(name0, ok, g.GetColumnsCount(), g.GetRowsCount(), g.GetFreeGridPointCount())"), "(0, 1, 4, 4, 16)");
    EXPECT_EQ(evalText("(g.GetColumnPixelWidth(), g.GetRowPixelHeight(), g.GetContentSizeInPixels())"),
              "(64, 64, (256.0, 256.0))");
    // The second number of a point advances first and wraps after four, which fixes the order of
    // the free list.
    EXPECT_EQ(evalText("g.GetFreeGridPointsList()[:5]"), "[(0, 0), (0, 1), (0, 2), (0, 3), (1, 0)]");
    // A second initialization is refused even with the same arguments, and leaves one line in the
    // log.
    EXPECT_EQ(evalLong("g.InitWithGridPixelSize(256, 256, 64, 64, 2)"), 0);
    EXPECT_EQ(logCount("TextureGrid has already been intialized, should not initialize it again"), 1);
    // Cells are counted whole: 100 / 64 gives one per side, and the remaining 36 pixels hold none.
    run("h = CTextureGrid(); h.InitWithGridPixelSize(100, 100, 64, 64, 2)");
    EXPECT_EQ(evalText("(h.GetColumnsCount(), h.GetRowsCount(), h.GetFreeGridPointCount())"), "(1, 1, 1)");
    // The sizes would give 8 x 8 cells, so it is the format 99 that is refused.
    EXPECT_EQ(evalLong("CTextureGrid().InitWithGridPixelSize(64, 64, 8, 8, 99)"), 0);
    // The name is checked only after a frame, which gives the render thread its turn to create the
    // texture.
    frames(1);
    EXPECT_NE(evalLong("g.GetName()"), 0);
}

TEST_F(TextureGridBinding, FramesTakeCells) {
    // 128 / 32 by 64 / 32 makes 8 cells, and one placed frame leaves 7.
    run("g = CTextureGrid(); g.InitWithGridPixelSize(128, 64, 32, 32, 2)\n"
        "f = g.CreateSpriteFrameWithFileName(small)");
    EXPECT_EQ(evalText("(type(f).__name__, g.GetFreeGridPointCount())"), "('CSpriteFrame', 7)");
    EXPECT_EQ(evalText("(g.CreateSpriteFrameWithFileName(big), g.CreateSpriteFrameWithFileName(missing))"),
              "(None, None)");
    // Neither failed call kept a cell.
    EXPECT_EQ(evalLong("g.GetFreeGridPointCount()"), 7);
    // A cell is a sprite frame on the grid's texture.
    EXPECT_EQ(evalText("(f.GetRect()[2:], f.GetOriginalSize(), f.GetTexture() is g)"), "((10.0, 10.0), (10.0, 10.0), True)");
    // The asynchronous call takes its cell at once, 7 down to 6, and hands back a frame whose rect
    // stays empty until the decode ends.
    run("a = g.CreateSpriteFrameWithFileNameAsync(other)");
    EXPECT_EQ(evalText("(type(a).__name__, g.GetFreeGridPointCount(), a.GetRect())"), "('CSpriteFrame', 6, (0.0, 0.0, 0.0, 0.0))");
    // A file that does not decode or does not fit gives its cell back.
    run("m = g.CreateSpriteFrameWithFileNameAsync(missing); b = g.CreateSpriteFrameWithFileNameAsync(big)");
    // Decodes end after an unknown number of frames, so the state is polled. The two failures must
    // have returned their cells, leaving just the one of a taken from 7.
    EXPECT_TRUE(testing::stepUntil([&] { frames(1); }, [&] {
        return evalLong("g.GetFreeGridPointCount() == 6 and a.GetRect()[2] == 12") == 1;
    }));
    EXPECT_EQ(evalText("a.GetRect()[2:]"), "(12.0, 12.0)");  // placed when the decode ended
}

TEST_F(TextureGridBinding, TheCacheKeepsGridsAndFrames) {
    run("c = CTextureGridCache.GetInstance(); g = c.AddTextureGrid('g', 128, 128, 32, 32, 2)");
    EXPECT_EQ(evalLong("c is CTextureGridCache.GetInstance() and type(g) is CTextureGrid"), 1);
    // A known key returns the existing grid and ignores the new sizes: 64 / 8 would be 8 columns,
    // but the count stays 4.
    EXPECT_EQ(evalLong("c.AddTextureGrid('g', 64, 64, 8, 8, 2) is g and g.GetColumnsCount() == 4"), 1);
    EXPECT_EQ(evalLong("c.GetTextureGridWithKey('g') is g"), 1);
    // An unknown key and a cell width of 0, for which no column count exists, both answer None.
    EXPECT_EQ(evalText("(c.GetTextureGridWithKey('none'), c.AddTextureGrid('bad', 64, 64, 0, 8, 2))"), "(None, None)");
    // Frames are kept under the file path, so asking again for the same file returns the same
    // frame.
    run("f = c.AddSpriteFrameWithFileNameAndTextureGridName(small, 'g')");
    EXPECT_EQ(evalLong("f is not None and c.AddSpriteFrameWithFileNameAndTextureGridName(small, 'g') is f"), 1);
    EXPECT_EQ(evalLong("c.GetTextureGridSpriteFrameWithKey(small) is f"), 1);
    EXPECT_EQ(evalText("c.AddSpriteFrameWithFileNameAndTextureGridName(other, 'nope')"), "None");
    EXPECT_EQ(logCount("Cannot find TextureGrid with key nope. Should create it first."), 1);
    // Neither None nor a wrapper created without its __init__ has a grid behind it, and both give
    // None without raising.
    EXPECT_EQ(evalText("c.AddSpriteFrameWithFileNameAndTextureGrid(other, None)"), "None");
    EXPECT_EQ(evalText("c.AddSpriteFrameWithFileNameAndTextureGrid(other, CTextureGrid.__new__(CTextureGrid))"), "None");
    run("o = c.AddSpriteFrameWithFileNameAndTextureGridAsync(other, g)");
    EXPECT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("o.GetRect()[2] == 12") == 1; }));
    // 16 cells less one each for small and other. The repeated request for small took no second
    // cell.
    EXPECT_EQ(evalLong("g.GetFreeGridPointCount()"), 14);
    // Frames only the cache holds give their cells back.
    run("del f, o");
    // The result is the number of frames dropped. Both had lost their script references just
    // before, so the grid is whole again with 16 free cells.
    EXPECT_EQ(evalLong("c.RemoveUnusedTextureGridCacheSpriteFrames()"), 2);
    EXPECT_EQ(evalLong("g.GetFreeGridPointCount()"), 16);
    run("c.RemoveTextureGridFromCacheWithKey('g')");
    EXPECT_EQ(evalText("c.GetTextureGridWithKey('g')"), "None");
    // Destroying the instance empties the cache, yet the script keeps a working object: the next
    // GetInstance returns the same wrapper as c, without the key 'k'.
    run("c.AddTextureGrid('k', 64, 64, 32, 32, 2); CTextureGridCache.DestroyInstance()");
    EXPECT_EQ(evalLong("CTextureGridCache.GetInstance() is c and c.GetTextureGridWithKey('k') is None"), 1);
}

TEST_F(TextureGridBinding, DeadWrappers) {
    run("d = CTextureGrid.__new__(CTextureGrid); e = CTextureGridCache()");  // the cache cannot be made by scripts
    // Creating d through __new__ skips __init__, so there is no grid to ask. Each call on such a
    // wrapper answers None and logs its own warning.
    EXPECT_EQ(evalText("(d.GetRowsCount(), d.GetName(), e.GetTextureGridWithKey('g'))"), "(None, None, None)");
    EXPECT_EQ(logCount("Warning: TextureGrid GetRowsCount failed!("), 1);
    EXPECT_EQ(logCount("Warning: TextureGrid getName failed!("), 1);
    EXPECT_EQ(logCount("Warning: TextureGridCache GetTextureGridWithKey failed!("), 1);
    // The pixel format is required: four numbers are one too few.
    EXPECT_EQ(raised("CTextureGrid().InitWithGridPixelSize(1, 2, 3, 4)"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
