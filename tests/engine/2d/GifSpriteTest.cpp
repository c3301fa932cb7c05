// GIF sprites: the sheet layout, all frames in one texture in file order, transparency kept,
// and files that give no sprite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/2d/GifSprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

TEST(GifSheetLayout, ColumnsAreTheSmallestSquareThatHoldsTheFrames) {
    struct Case {
        int frames, columns, rows;
    };
    // Five frames need 3 columns, since 2 x 2 holds only four, but 2 rows are enough for them. So
    // the sheet can have fewer rows than columns, as the cases of 2, 5 and 10 frames show.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{4, 2, 2}, Case{5, 3, 2}, Case{10, 4, 3}}) {
        const GifSheetLayout layout = layoutGifSheet(c.frames, 100, 80);
        EXPECT_EQ(layout.columns, c.columns) << c.frames;
        EXPECT_EQ(layout.rows, c.rows) << c.frames;
        EXPECT_EQ(layout.frames.size(), static_cast<std::size_t>(c.frames));
    }
    const GifSheetLayout five = layoutGifSheet(5, 100, 80);
    EXPECT_EQ(five.width, 300);
    EXPECT_EQ(five.height, 160);
    // Cells fill row by row: index 3 is column 0 of row 1, hence x = 0 and y = 80.
    EXPECT_EQ(five.frames[3], Rect(0, 80, 100, 80));
    EXPECT_EQ(five.frames[4], Rect(100, 80, 100, 80));
}

class GifSpriteTest : public testing::GLTestFixture {
protected:
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }
    // GoogleTest builds a new fixture for each test, so the tests do not share this folder object.
    platform::test::TempFolder folder;
};

TEST_F(GifSpriteTest, FramesLieSideBySideInFileOrderWithTransparencyKept) {
    const std::string gif = path("five.gif");
    // Background disposal clears a frame before the next is shown; without it the transparent
    // fourth frame would still show the lime of the third.
    const std::string command = "convert -dispose Background -size 10x8 xc:red xc:blue xc:lime xc:none xc:yellow " +
                                gif + " 2>/dev/null";
    // Needs ImageMagick's convert on the path. Its error output is discarded, so a missing tool
    // shows up here as a nonzero status.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::unique_ptr<GifSprite> sprite = GifSprite::spriteWithGif(gif);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getFrames().size(), 5u);
    EXPECT_EQ(sprite->getFrames()[3]->getRectInPixels(), Rect(0, 8, 10, 8));
    EXPECT_EQ(sprite->getFrames()[3]->getTexture(), sprite->getTexture());
    EXPECT_EQ(sprite->getFrames()[3]->getOriginalSizeInPixels().width, 10);
    Texture2D* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getUsageType(), 13);
    EXPECT_EQ(texture->getPixelsWide(), 30);
    EXPECT_EQ(texture->getPixelsHigh(), 16);

    runFrameAndWait();
    struct Probe {
        int x, y;
        TexelColor color;
    };
    // Cells are 10 x 8, so (19, 7) is the last pixel of the blue frame. (5, 12) lies in the
    // transparent frame, and (25, 12) in the sixth cell, which no frame fills and which must be
    // transparent too.
    for (const Probe& p : {Probe{0, 0, {255, 0, 0, 255}}, Probe{19, 7, {0, 0, 255, 255}}, Probe{25, 3, {0, 255, 0, 255}},
                           Probe{5, 12, {0, 0, 0, 0}}, Probe{15, 12, {255, 255, 0, 255}}, Probe{25, 12, {0, 0, 0, 0}}}) {
        EXPECT_EQ(getTexturePixel(*texture, p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

TEST_F(GifSpriteTest, FilesThatAreNotGifsGiveNoSprite) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // sprite is loaded.
    std::ofstream(path("text.gif")) << "plain text";
    EXPECT_EQ(GifSprite::spriteWithGif(path("text.gif")), nullptr);
    EXPECT_EQ(GifSprite::spriteWithGif(path("absent.gif")), nullptr);
    std::ofstream(path("cut.gif")) << "GIF89a\x0a\x00\x08\x00";
    // A correct signature alone is not enough to give a sprite.
    EXPECT_EQ(GifSprite::spriteWithGif(path("cut.gif")), nullptr);
}

}  // namespace
}  // namespace engine
