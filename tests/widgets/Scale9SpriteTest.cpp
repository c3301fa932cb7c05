// 9-slice sprites in image mode on the real render thread: a 30 x 30 image of nine 10 x 10
// colour cells stretched and tiled, with the slice geometry's edge cases.
#include <array>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/widgets/CellImages.h"
#include "tests/platform/TempFolder.h"
#include "widgets/Scale9Sprite.h"

namespace engine::testing {
namespace {

enum Cell { TL, T, TR, L, C, R, BL, B, BR };

class Scale9Pixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        cells_ = folder_.path() + "/cells.png";
        writeNineCells(cells_);
    }
    Scale9Sprite* make(bool repeat, Size size) {
        Scale9Sprite* node = Scale9Sprite::createWithImageName(cells_, repeat, false);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setAnchorPoint({0, 0});
        node->setContentSize(size);
        return node;
    }
    // x of the grid's columns (the first row of grid vertices).
    static std::array<float, 4> columns(const Scale9Sprite& node) {
        const auto& v = node.getSliceVertices();
        return {v[0].x, v[1].x, v[2].x, v[3].x};
    }

    platform::test::TempFolder folder_;
    std::string cells_;
};

TEST_F(Scale9Pixels, StretchedImageKeepsItsTenPointCorners) {
    Scale9Sprite* node = make(false, {90, 60});
    ASSERT_NE(node, nullptr);
    node->getImageSprite()->getTexture()->setAliasTexParameters();
    // Half scale from (2, 2): node point (x, y) lands on pixel 2 + x / 2.
    node->setPosition(2, 2);
    node->setScale(0.5f);
    scene_->addChild(node);
    drawFrames(3);
    struct Sample {
        int px, py;
        Cell cell;
    };
    // Node points 9 and 81 still lie in the corners, 11 and 79 already in the stretched cells.
    const Sample samples[] = {{6, 6, BL},    {7, 7, C},     {42, 27, TR}, {41, 26, C},  {44, 4, BR},
                              {4, 29, TL},   {24, 29, T},   {24, 4, B},   {4, 17, L},   {44, 17, R},
                              {24, 17, C}};
    for (const Sample& s : samples) {
        EXPECT_EQ(readPixel(s.px, s.py), kCells[s.cell]) << s.px << "," << s.py;
    }
    EXPECT_EQ(readPixel(48, 33), kBlack);  // beyond 90 x 60
    EXPECT_EQ(node->getSliceIndices().size(), 54u);
    EXPECT_EQ(columns(*node), (std::array<float, 4>{0, 10, 80, 90}));

    // Without the centre: 48 indices, and the centre shows the background.
    node->setIsFillCenter(false);
    drawFrames(3);
    EXPECT_EQ(node->getSliceIndices().size(), 48u);
    EXPECT_EQ(readPixel(24, 17), kBlack);
    EXPECT_EQ(readPixel(4, 17), kCells[L]);
}

TEST_F(Scale9Pixels, InsetsTrimsAndSizesBelowTheBorders) {
    Scale9Sprite* node = make(false, {90, 60});
    ASSERT_NE(node, nullptr);
    node->setCapInsets(Rect(5, 5, 20, 20));
    node->getLaidOutContentSize();
    EXPECT_EQ(columns(*node), (std::array<float, 4>{0, 5, 85, 90}));
    // Zero insets: the middle third.
    node->setCapInsets(Rect());
    node->getLaidOutContentSize();
    EXPECT_EQ(columns(*node), (std::array<float, 4>{0, 10, 80, 90}));
    // Smaller than the two borders: grows back to them, the centre has no width.
    node->setContentSize({15, 8});
    const Size laidOut = node->getLaidOutContentSize();
    EXPECT_EQ(laidOut.width, 20);
    EXPECT_EQ(laidOut.height, 20);
    EXPECT_EQ(columns(*node), (std::array<float, 4>{0, 10, 10, 20}));

    // A frame trimmed by 5 on the left and right: the grid moves inwards by the trims.
    Texture2D* texture = node->getImageSprite()->getTexture();
    SpriteFrameCache::getInstance()->addSpriteFrameWithName(
        SpriteFrame::create(texture, Rect(5, 0, 20, 30), false, Vec2(0, 0), Size(30, 30)), "trimmed.png");
    Scale9Sprite* trimmed = Scale9Sprite::createWithImageName("trimmed.png", false, true);
    ASSERT_NE(trimmed, nullptr);
    trimmed->setContentSize({90, 60});
    trimmed->getLaidOutContentSize();
    EXPECT_EQ(columns(*trimmed), (std::array<float, 4>{5, 10, 80, 85}));
    const auto& v = trimmed->getSliceVertices();
    EXPECT_FLOAT_EQ(v[0].u, 5.0f / 30);
    EXPECT_FLOAT_EQ(v[1].u, 10.0f / 30);
    EXPECT_FLOAT_EQ(v[2].u, 20.0f / 30);
    EXPECT_FLOAT_EQ(v[3].u, 25.0f / 30);
}

TEST_F(Scale9Pixels, RepeatTilesTheCentreWithAHalfTileAtTheEnd) {
    // Centre 75 x 40: 7.5 tiles across, 4 up.
    Scale9Sprite* node = make(true, {95, 60});
    ASSERT_NE(node, nullptr);
    node->getImageSprite()->getTexture()->setAliasTexParameters();
    node->setPosition(2, 2);
    node->setScale(0.5f);
    scene_->addChild(node);
    drawFrames(3);
    EXPECT_EQ(node->getSliceIndices().size(), std::size_t((8 + 2) * (4 + 2) * 6));
    EXPECT_EQ(node->getSliceVertices().size(), std::size_t(16 + 4 * (8 * 4 + 2 * 8 + 2 * 4)));
    // The last centre tile of the first row: vertices 16 + 4 * 7, from x 80 to 85, left half of u.
    const auto& v = node->getSliceVertices();
    const V3F_C4B_T2F& left = v[16 + 28], &right = v[16 + 29];
    EXPECT_FLOAT_EQ(left.x, 80);
    EXPECT_FLOAT_EQ(right.x, 85);
    EXPECT_FLOAT_EQ(right.u - left.u, 0.5f * (20.0f - 10.0f) / 30);
    EXPECT_TRUE(node->getPieces().empty());
    // Every tile shows the centre cell; the corners stay.
    EXPECT_EQ(readPixel(24, 17), kCells[C]);
    EXPECT_EQ(readPixel(6, 6), kCells[BL]);
    EXPECT_EQ(readPixel(46, 4), kCells[BR]);  // 95 wide: the corner starts at node x 85
    EXPECT_EQ(readPixel(43, 4), kCells[B]);

    // No centre: (nx + ny + 2) * 12 indices.
    node->setIsFillCenter(false);
    node->getLaidOutContentSize();
    EXPECT_EQ(node->getSliceIndices().size(), std::size_t((8 + 4 + 2) * 12));
}

TEST_F(Scale9Pixels, LongThinRepeatSwitchesToRepeatPiecesByTheRealCounts) {
    // 3,000 tiles by 1 fit 16-bit indices: (3002 * 3 * 6) = 54,036.
    Scale9Sprite* node = make(true, {20 + 30000, 30});
    ASSERT_NE(node, nullptr);
    node->getLaidOutContentSize();
    EXPECT_EQ(node->getSliceIndices().size(), 54036u);
    EXPECT_TRUE(node->getPieces().empty());
    // 4,000 by 1 would need 72,036 indices: the corners stay in the polygon, five pieces repeat.
    node->setContentSize({20 + 40000, 30});
    node->getLaidOutContentSize();
    EXPECT_EQ(node->getSliceIndices().size(), 24u);
    ASSERT_EQ(node->getPieces().size(), 5u);
    const ShaderSprite* centre = node->getPieces()[0];
    EXPECT_EQ(centre->getContentSize().width, 40000);
    EXPECT_EQ(centre->getContentSize().height, 10);
    EXPECT_EQ(centre->getPosition().x, 10 + 20000);
    scene_->addChild(node);
    drawFrames(2);

    // A cap of no width is not tiled along x (one stretched tile), with no division by zero.
    Scale9Sprite* flat = make(true, {90, 60});
    ASSERT_NE(flat, nullptr);
    flat->setCapInsets(Rect(10, 10, 0, 10));
    flat->getLaidOutContentSize();
    EXPECT_EQ(flat->getSliceIndices().size(), std::size_t((1 + 2) * (4 + 2) * 6));
}

}  // namespace
}  // namespace engine::testing
