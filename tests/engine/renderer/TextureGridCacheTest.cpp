// The texture grid cache: grids by name, one frame and one cell per file, unused frames giving
// their cells back, and asynchronous frames that leave nothing behind when they fail.
#include "engine/renderer/TextureGridCache.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

using testing::CapturedErrors;
using testing::writeSolidPng;

// Each test starts with one grid of 64 / 32 = 2 columns and 2 rows, so four free cells; the counts
// below are all taken from that four. The grid pointer comes from the cache and is never released
// here.
class TextureGridCacheTest : public testing::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        cache = TextureGridCache::getInstance();
        grid = cache->addTextureGrid("icons", 64, 64, 32, 32, PixelFormat::RGBA8888);
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override {
        // Destroying the cache gives the next test a new one. Otherwise "icons" would still exist,
        // and adding it would return the old grid with its cells already taken. It happens before
        // the base teardown, while the fixture is still up.
        TextureGridCache::destroyInstance();
        GLTestFixture::TearDown();
    }
    TextureGridCache* cache = nullptr;
    TextureGrid* grid = nullptr;
    testing::TempFolder folder;
};

TEST_F(TextureGridCacheTest, OneFramePerFileAndUnusedFramesGiveTheirCellsBack) {
    CapturedErrors errors;
    // A name already in use yields the existing grid and an error line; the size and format passed
    // here are ignored.
    EXPECT_EQ(cache->addTextureGrid("icons", 8, 8, 8, 8, PixelFormat::RGB565), grid);
    EXPECT_TRUE(errors.contains("AddTextureGrid failed. TextureGrid with key icons already exists."));
    EXPECT_EQ(grid->getPixelFormat(), PixelFormat::RGBA8888);

    const std::string file = writeSolidPng(folder, "a.png", 16, 16, 0xFF0000FF);
    TextureGridFrame* frame = cache->addFrameWithFileAndGridName(file, "icons");
    ASSERT_NE(frame, nullptr);
    // The file is the key: asking again by grid pointer instead of grid name finds the same frame
    // and takes no second cell, so 4 - 1 = 3 remain.
    EXPECT_EQ(cache->addFrameWithFileAndGrid(file, grid), frame);
    EXPECT_EQ(grid->getLayout().getFreeCells().size(), 3u);
    // Cells are {column, row} and the last one goes first. Cell {1, 1} starts at pixel 32, 32, and
    // the rectangle has the image's 16 x 16 size, not the cell's.
    EXPECT_EQ(frame->getPlacement(), (GridPlacement{{1, 1}, {32, 32, 16, 16}}));

    EXPECT_EQ(cache->addFrameWithFileAndGridName(writeSolidPng(folder, "b.png", 4, 4, 0xFF), "nothing"), nullptr);
    EXPECT_TRUE(errors.contains("Cannot find TextureGrid with key nothing. Should create it first."));

    frame->retain();  // a sprite shows it
    // The extra reference alone keeps the frame. Once it is released, the next call removes the
    // frame and returns 1, the number removed; from then on the test looks it up by file name and
    // leaves the old pointer alone.
    EXPECT_EQ(cache->removeUnusedTextureGridCacheSpriteFrames(), 0);
    frame->release();
    EXPECT_EQ(cache->removeUnusedTextureGridCacheSpriteFrames(), 1);
    EXPECT_EQ(cache->getFrame(file), nullptr);
    // A returned cell goes to the back of the free list, which is the end the next frame takes
    // from.
    EXPECT_EQ(grid->getLayout().getFreeCells().back(), (GridCell{1, 1}));

    // A grid taken out of the cache lives on while frames use it.
    TextureGridFrame* kept = cache->addFrameWithFileAndGrid(file, grid);
    ASSERT_NE(kept, nullptr);
    cache->removeTextureGridFromCacheWithKey("icons");
    EXPECT_EQ(cache->getTextureGrid("icons"), nullptr);
    // The grid is reached through the frame, since the name no longer finds it.
    EXPECT_EQ(kept->getGrid()->getLayout().getColumns(), 2);
}

TEST_F(TextureGridCacheTest, AFailedAsynchronousFrameLeavesNoFrameAndNoTakenCell) {
    const std::string good = writeSolidPng(folder, "good.png", 8, 8, 0x00FF00FF);
    // At 40 x 40 the image is valid but larger than a 32 x 32 cell.
    const std::string large = writeSolidPng(folder, "large.png", 40, 40, 0x00FF00FF);
    TextureGridFrame* ok = cache->addFrameWithFileAndGridAsync(good, grid);
    TextureGridFrame* bad = cache->addFrameWithFileAndGridNameAsync(large, "icons");
    // Both calls return a frame at once, even for the image that will fail, because the outcome is
    // known only later. Until then the frame is registered but not loaded.
    ASSERT_TRUE(ok && bad);
    EXPECT_FALSE(ok->isLoaded());
    EXPECT_EQ(cache->getFrame(large), bad);
    // A repeated request during the load joins the pending frame instead of taking another cell.
    EXPECT_EQ(cache->addFrameWithFileAndGridAsync(good, grid), ok);
    CapturedErrors errors;
    // Waits for both outcomes, one frame loaded and the other gone from the cache. After this, bad
    // must not be dereferenced.
    testing::stepUntil([&] { runFrame(); }, [&] { return ok->isLoaded() && !cache->getFrame(large); });
    EXPECT_TRUE(ok->isLoaded());
    EXPECT_EQ(cache->getFrame(large), nullptr);
    EXPECT_TRUE(errors.contains("Iamge initialize failed when async load in a texture grid: " + large));
    // Two cells were taken and the failed one came back: 4 - 2 + 1 = 3.
    EXPECT_EQ(grid->getLayout().getFreeCells().size(), 3u);
}

}  // namespace
}  // namespace engine
