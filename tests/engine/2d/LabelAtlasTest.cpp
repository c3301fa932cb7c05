// Label atlases from a character-map property list: cell counts, the cell each character
// selects, characters outside the map, shorter strings, the description, failing maps, and the
// cells on screen.
#include <fstream>
#include <string>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Three 12 x 32 cells from '.': red '.', green '/', blue '0'.
class LabelAtlasTest : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        // Three cells of 12 pixels make the 36-pixel width. At 4 bytes a pixel the buffer holds 36
        // * 32 * 4 = 4608 bytes.
        std::vector<std::uint8_t> rgba(36 * 32 * 4);
        const Pixel cells[3] = {kRed, kGreen, kBlue};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 36; ++x) {
                // Integer division picks the cell: x 0 to 11 gives red, 12 to 23 green and 24 to
                // 35 blue.
                const Pixel p = cells[x / 12];
                std::uint8_t* out = &rgba[(std::size_t(y) * 36 + x) * 4];
                out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = 255;
            }
        savePng(folder_.path() + "/digits.png", rgba, 36, 32);
        // The map is written after its picture, and the tests pass its path to create.
        map_ = writeMap("digits.plist", "<key>itemWidth</key><integer>12</integer>"
                                        "<key>itemHeight</key><integer>32</integer>");
    }
    // The size keys come from the caller, so a test can leave one out and still have the texture
    // name and first character in place. The first character, 46, is '.'.
    std::string writeMap(const std::string& name, const std::string& sizeKeys) {
        const std::string path = folder_.path() + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller loads the path.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>textureFilename</key><string>digits.png</string>"
                            << sizeKeys << "<key>firstChar</key><integer>46</integer></dict></plist>\n";
        return path;
    }
    // EXPECT_NE records a failure but does not stop the test, so a null label still comes back and
    // callers assert on it before using it.
    LabelAtlas* label(const std::string& text) {
        LabelAtlas* l = LabelAtlas::create(text, map_);
        EXPECT_NE(l, nullptr);
        return l;
    }

    CapturedErrors errors;
    platform::test::TempFolder folder_;
    std::string map_;
};

TEST_F(LabelAtlasTest, CharactersSelectTheirCellsFromTheFirstCharacter) {
    // A cell index is the character code minus 46: '0' (48) selects cell 2, '.' cell 0 and '/'
    // cell 1. The text is out of map order, so quad order and cell order cannot be confused.
    LabelAtlas* l = label("0./-");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getItemsPerRow(), 3);
    EXPECT_EQ(l->getItemsPerColumn(), 1);
    const V3F_C4B_T2F_Quad* q = l->getTextureAtlas()->peekQuads();
    struct Cell {
        float left, right;
    } expected[3] = {{24.0f / 36, 36.0f / 36}, {0, 12.0f / 36}, {12.0f / 36, 24.0f / 36}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(q[i].tl.u, expected[i].left) << i;
        EXPECT_FLOAT_EQ(q[i].br.u, expected[i].right) << i;
        EXPECT_FLOAT_EQ(q[i].tl.v, 0) << i;
        EXPECT_FLOAT_EQ(q[i].bl.v, 1) << i;
        // Quads follow the text, not the map: character i starts at x = 12 * i whichever cell it
        // shows.
        EXPECT_FLOAT_EQ(q[i].tl.x, 12.0f * i);
        EXPECT_FLOAT_EQ(q[i].tr.y, 32.0f);
    }
    // '-' is below the first character: its cell (row 85) lies outside the map.
    EXPECT_FLOAT_EQ(q[3].tr.x, 0);
    // The quad of '-' is collapsed at zero, so it shows nothing.
    EXPECT_FLOAT_EQ(q[3].tr.u, 0);
    // The character without a cell still takes up width: 4 characters * 12 = 48.
    EXPECT_EQ(l->getContentSize().width, 48);
    l->setTag(7);
    l->setString("12");
    EXPECT_EQ(l->getDescription(), "<LabelAtlas | Tag = 7, Label = '12'>");
    EXPECT_EQ(l->getTextureAtlas()->getCapacity(), 4) << "a shorter string keeps the capacity";
    // Only two of the four quads are drawn now; the count follows the string while the capacity
    // stays.
    EXPECT_EQ(l->getQuadsToDraw(), 2);
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    EXPECT_EQ(l->getQuadsToDraw(), 0);
}

TEST_F(LabelAtlasTest, MapsWithoutCellSizeOrTextureFail) {
    // itemHeight is left out while the texture named in the map exists, so the missing size is
    // what differs from the working map.
    EXPECT_EQ(LabelAtlas::create("0", writeMap("nosize.plist", "<key>itemWidth</key><integer>12</integer>")),
              nullptr);
    // Both cell sizes are given here, but the fixture writes no none.png.
    std::ofstream(folder_.path() + "/notexture.plist")
        << "<plist><dict><key>textureFilename</key><string>none.png</string><key>itemWidth</key><integer>1"
           "</integer><key>itemHeight</key><integer>1</integer></dict></plist>";
    EXPECT_EQ(LabelAtlas::create("0", folder_.path() + "/notexture.plist"), nullptr);
    EXPECT_EQ(LabelAtlas::create("0", folder_.path() + "/missing.plist"), nullptr);
    EXPECT_NE(LabelAtlas::createEmpty(), nullptr);
}

TEST_F(LabelAtlasTest, TheCellsReachTheScreen) {
    LabelAtlas* l = label("0./");
    ASSERT_NE(l, nullptr);
    // Three cells from (4, 8) cover x 4 to 39 and y 8 to 39. The black probes at x = 42 and y = 42
    // lie just past those edges.
    l->setPosition(4, 8);
    scene_->addChild(l);
    drawFrames();
    EXPECT_EQ(readPixel(6, 10), kBlue);
    EXPECT_EQ(readPixel(18, 38), kRed);
    EXPECT_EQ(readPixel(38, 20), kGreen);
    EXPECT_EQ(readPixel(42, 20), kBlack);
    EXPECT_EQ(readPixel(6, 42), kBlack);
    l->setString("/");
    drawFrames();
    EXPECT_EQ(readPixel(6, 10), kGreen);
    // One character now covers x 4 to 15 only, so the second cell's old place must be empty again.
    EXPECT_EQ(readPixel(18, 20), kBlack);
}

}  // namespace
}  // namespace engine::testing
