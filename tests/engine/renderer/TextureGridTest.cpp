// Texture grids on the real render thread: storage, cell uploads seen in read-back, refusals
// and the asynchronous fill.
#include <optional>

#include "engine/renderer/TextureGrid.h"
#include "engine/renderer/TextureReadback.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

using testing::CapturedErrors;
using testing::GLTestFixture;
using testing::TempFolder;
using testing::writeSolidPng;

// Each test owns a fresh grid of four 32 x 32 cells and drops its reference before the base
// fixture is torn down.
class TextureGridTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        grid = new TextureGrid();
        ASSERT_TRUE(grid->initWithGridPixelSize(64, 64, 32, 32, PixelFormat::RGBA8888));
    }
    void TearDown() override {
        grid->release();
        GLTestFixture::TearDown();
    }
    // The order matters. The frame must finish so that queued uploads have reached the texture,
    // and the cached dump must be dropped, or the read would return pixels from before the upload.
    TexelColor pixel(int x, int y) {
        runFrameAndWait();
        clearTextureDump(*grid);
        return getTexturePixel(*grid, x, y);
    }
    TextureGrid* grid = nullptr;
    TempFolder folder;
};

TEST_F(TextureGridTest, CellsAreFilledFromTheLastOneAndShowInReadBack) {
    EXPECT_TRUE(grid->hasPremultipliedAlpha());
    const auto red = grid->fillFreeCellWithFile(writeSolidPng(folder, "red.png", 20, 10, 0xFF0000FF));
    const auto green = grid->fillFreeCellWithFile(writeSolidPng(folder, "green.png", 32, 32, 0x00FF00FF));
    ASSERT_TRUE(red && green);
    // Red takes the last cell and green the one above it in the same column, because the row
    // counts down first.
    EXPECT_EQ(*red, (GridPlacement{{1, 1}, {32, 32, 20, 10}}));
    EXPECT_EQ(*green, (GridPlacement{{1, 0}, {32, 0, 32, 32}}));
    EXPECT_EQ(pixel(32, 32), (TexelColor{255, 0, 0, 255}));
    // The far corner of the red image: 32 + 20 - 1 = 51 and 32 + 10 - 1 = 41. Together with the
    // first pixel it proves position and size.
    EXPECT_EQ(pixel(51, 41), (TexelColor{255, 0, 0, 255}));
    // The last green pixel lies in row 31, directly above the red cell's first row, and in the
    // last column of the texture.
    EXPECT_EQ(pixel(63, 31), (TexelColor{0, 255, 0, 255}));

    // Too large for a cell, or not an image: no cell is taken.
    CapturedErrors errors;
    EXPECT_FALSE(grid->fillFreeCellWithFile(writeSolidPng(folder, "wide.png", 33, 10, 0xFFFFFFFF)));
    EXPECT_FALSE(grid->fillFreeCellWithFile(folder.write("bad.png", "not a png")));
    EXPECT_TRUE(errors.contains("Image initialize failed. Filename!"));
    // Only the two successful fills hold cells, so 4 - 2 = 2; both refusals left the free list as
    // it was.
    EXPECT_EQ(grid->getLayout().getFreeCells().size(), 2u);
}

TEST_F(TextureGridTest, AsynchronousFillsCallBackOnceAndGiveFailedCellsBack) {
    std::vector<std::optional<GridPlacement>> results;
    // The callback writes to a local vector by reference, so the test has to keep running frames
    // until both accepted loads have reported.
    auto keep = [&](std::optional<GridPlacement> placement) { results.push_back(placement); };
    ASSERT_TRUE(grid->fillFreeCellWithFileAsync(writeSolidPng(folder, "blue.png", 8, 8, 0x0000FFFF), keep));
    // Accepted although 40 is wider than a cell: the size is checked only after the load, and the
    // refusal arrives through the callback as an empty placement.
    ASSERT_TRUE(grid->fillFreeCellWithFileAsync(writeSolidPng(folder, "big.png", 40, 8, 0x0000FFFF), keep));
    CapturedErrors errors;
    // A file that cannot be found is refused immediately. The callback is not called for it, which
    // is why exactly two results are expected below.
    EXPECT_FALSE(grid->fillFreeCellWithFileAsync("no-such-grid-image.png", keep));
    EXPECT_TRUE(errors.contains("file not found!"));
    // Cells are taken when a load is requested, not when it completes: two accepted requests leave
    // 4 - 2 = 2.
    EXPECT_EQ(grid->getLayout().getFreeCells().size(), 2u);

    testing::stepUntil([&] { runFrame(); }, [&] { return results.size() >= 2; });
    ASSERT_EQ(results.size(), 2u);
    // Results arrive in the order of the requests: the blue image first, then the empty placement
    // for the large one.
    EXPECT_EQ(results[0], (GridPlacement{{1, 1}, {32, 32, 8, 8}}));
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(errors.contains("Iamge initialize failed when async load in a texture grid!"));
    // The failed load gives back {1, 0}, so 2 + 1 = 3 cells are free and that one is next in line.
    EXPECT_EQ(grid->getLayout().getFreeCells().size(), 3u);
    EXPECT_EQ(grid->getLayout().getFreeCells().back(), (GridCell{1, 0}));
    // The last pixel of the 8 x 8 image in cell {1, 1}: 32 + 8 - 1 = 39.
    EXPECT_EQ(pixel(39, 39), (TexelColor{0, 0, 255, 255}));
}

TEST_F(TextureGridTest, AGridIsInitialisedOnceAndRefusesFormatsWithoutAnUpload) {
    CapturedErrors errors;
    auto* other = new TextureGrid();
    EXPECT_FALSE(other->initWithGridPixelSize(64, 64, 16, 16, PixelFormat::PVRTC4));
    EXPECT_TRUE(errors.contains("Found invalid pixelFormat when creating a texture grid"));
    // A refused format uses up the object's only initialisation: the second call fails even with a
    // valid format. Trying again takes a new grid.
    EXPECT_FALSE(other->initWithGridPixelSize(64, 64, 16, 16, PixelFormat::RGBA8888));
    EXPECT_TRUE(errors.contains("TextureGrid has already been intialized, should not initialize it again"));
    other->release();
    EXPECT_FALSE(grid->initWithGridPixelSize(64, 64, 16, 16, PixelFormat::RGBA8888));
}

}  // namespace
}  // namespace engine
