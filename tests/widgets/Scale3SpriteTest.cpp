// 3-slice sprites on the real render thread: a row (or column) of three 10 x 10 colour cells
// stretched, tiled and split into repeat pieces; pieces from frames and repeat files.
#include <filesystem>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/platform/TempFolder.h"
#include "tests/widgets/CellImages.h"
#include "widgets/Scale3Sprite.h"

namespace engine::testing {
namespace {

using S3 = Scale3Sprite;
constexpr Pixel kStart = kRed, kMiddle = kGreen, kEnd = kBlue;

class Scale3Pixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        row_ = folder_.path() + "/row.png";
        column_ = folder_.path() + "/column.png";
        writeCellImage(row_, 3, 1, {kStart, kMiddle, kEnd});
        writeCellImage(column_, 1, 3, {kStart, kMiddle, kEnd});  // top row first: the start cap
    }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        RenderGroupPixels::TearDown();
    }
    S3* image(const std::string& file, bool horizontal, bool repeat, Size size) {
        S3* node = S3::createWithImageName(file, horizontal, repeat, false);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setAnchorPoint({0, 0});
        node->setContentSize(size);
        node->getImageSprite()->getTexture()->setAliasTexParameters();
        return node;
    }
    // Shows the node at (2, 2) at its own size and reads pixels there.
    void show(S3* node) {
        node->setPosition(2, 2);
        scene_->addChild(node);
        drawFrames(3);
    }

    platform::test::TempFolder folder_;
    std::string row_, column_;
};

TEST_F(Scale3Pixels, ImagesStretchAlongTheirAxisOnly) {
    S3* row = image(row_, true, false, {50, 20});
    ASSERT_NE(row, nullptr);
    show(row);
    EXPECT_EQ(row->getSliceIndices().size(), 18u);
    EXPECT_EQ(row->getCapInsets(), Rect(10, 0, 10, 10));  // the middle third, spanning the height
    const struct {
        int x, y;
        Pixel colour;
    } rowSamples[] = {{3, 3, kStart}, {11, 20, kStart}, {13, 3, kMiddle}, {40, 20, kMiddle}, {43, 11, kEnd},
                      {51, 21, kEnd}, {53, 11, kBlack}, {30, 23, kBlack}};
    for (const auto& s : rowSamples) EXPECT_EQ(readPixel(s.x, s.y), s.colour) << s.x << "," << s.y;
    row->removeFromParent();

    // A new node given the vertical orientation builds a vertical polygon at once.
    S3* column = image(column_, false, false, {20, 40});
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->isHorizontal());
    show(column);
    EXPECT_EQ(column->getSliceIndices().size(), 18u);
    const auto& v = column->getSliceVertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ((std::array<float, 4>{v[0].x, v[1].x, v[2].y, v[4].y}), (std::array<float, 4>{0, 20, 10, 30}));
    const struct {
        int x, y;
        Pixel colour;
    } columnSamples[] = {{3, 3, kEnd}, {20, 11, kEnd}, {3, 13, kMiddle}, {20, 30, kMiddle}, {11, 33, kStart},
                         {21, 41, kStart}, {11, 45, kBlack}};
    for (const auto& s : columnSamples) EXPECT_EQ(readPixel(s.x, s.y), s.colour) << s.x << "," << s.y;

    // Smaller than the caps: only the axis grows back.
    column->setContentSize({5, 12});
    EXPECT_EQ(column->getLaidOutContentSize(), Size(5, 20));
}

TEST_F(Scale3Pixels, RepeatTilesTheCentreAndLongRowsSwitchToARepeatPiece) {
    // Centre 35 long: 3.5 tiles.
    S3* row = image(row_, true, true, {55, 10});
    ASSERT_NE(row, nullptr);
    show(row);
    EXPECT_EQ(row->getSliceIndices().size(), std::size_t((4 + 2) * 6));
    ASSERT_EQ(row->getSliceVertices().size(), std::size_t(8 + 4 * 4));
    const auto& v = row->getSliceVertices();
    EXPECT_FLOAT_EQ(v[8 + 12].x, 40);  // the last tile: a half from 40 to 45
    EXPECT_FLOAT_EQ(v[8 + 13].x, 45);
    EXPECT_FLOAT_EQ(v[8 + 13].u - v[8 + 12].u, 0.5f * 10 / 30);
    EXPECT_EQ(readPixel(45, 5), kMiddle);
    EXPECT_EQ(readPixel(49, 5), kEnd);
    EXPECT_TRUE(row->getPieces().empty());

    // 10,920 tiles still fit 16-bit indices; 10,921 need the centre piece and leave the caps.
    row->setContentSize({20 + 109200, 10});
    row->getLaidOutContentSize();
    EXPECT_EQ(row->getSliceIndices().size(), std::size_t(10922 * 6));
    row->setContentSize({20 + 109210, 10});
    row->getLaidOutContentSize();
    EXPECT_EQ(row->getSliceIndices().size(), 12u);
    ASSERT_EQ(row->getPieces().size(), 1u);
    const ScaleSpriteUnit* centre = row->getSlot(S3::Centre);
    EXPECT_EQ(centre->getContentSize(), Size(109210, 10));
    EXPECT_EQ(centre->getPosition(), Vec2(10 + 109210 / 2.0f, 5));
    drawFrames(2);

    // A cap of no length is not tiled: one stretched tile, no division by zero.
    S3* flat = image(row_, true, true, {50, 10});
    ASSERT_NE(flat, nullptr);
    flat->setCapInsets(Rect(10, 0, 0, 10));
    flat->getLaidOutContentSize();
    EXPECT_EQ(flat->getSliceIndices().size(), std::size_t((1 + 2) * 6));
}

TEST_F(Scale3Pixels, PiecesFromFramesAndRepeatFiles) {
    // Frames over a 90 x 10 image: a cap 10 wide, a centre 64 wide, a cap 10 wide.
    const std::string strip = folder_.path() + "/strip.png";
    writeCellImage(strip, 9, 1, std::vector<Pixel>(9, kMiddle));
    S3* loader = S3::createWithImageName(strip, true, false, false);
    ASSERT_NE(loader, nullptr);
    Texture2D* texture = loader->getImageSprite()->getTexture();
    auto* cache = SpriteFrameCache::getInstance();
    for (auto [name, rect] : {std::pair{"barL.png", Rect(0, 0, 10, 10)}, {"barC.png", Rect(10, 0, 64, 10)},
                              {"barR.png", Rect(74, 0, 10, 10)}})
        cache->addSpriteFrameWithName(SpriteFrame::create(texture, rect, false, Vec2(), rect.size), name);
    S3* node = S3::createWithGroupName("bar", true);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getPieces().size(), 3u);
    EXPECT_EQ(node->getPieces()[0], node->getSlot(S3::Centre));
    EXPECT_EQ(node->getCapInsets(), Rect(10, 0, 64, 10));
    EXPECT_EQ(node->getOriginalSize(), Size(84, 10));
    // Asking the size lays out only once a visit found the pieces loaded.
    node->setContentSize({120.9f, 20});
    EXPECT_EQ(node->getLaidOutContentSize(), Size(120.9f, 20));
    EXPECT_EQ(node->getSlot(S3::End)->getPosition(), Vec2(0, 0));
    scene_->addChild(node);
    drawFrames(1);
    // The centre scaled to 100.9: the end cap at the whole 100 after the start cap; every piece
    // scaled across the axis by the centre's ratio.
    EXPECT_EQ(node->getSlot(S3::End)->getPosition(), Vec2(110, 0));
    EXPECT_EQ(node->getSlot(S3::Centre)->getPosition(), Vec2(10, 0));
    EXPECT_FLOAT_EQ(node->getSlot(S3::Centre)->getScaleX(), 100.9f / 64);
    for (int s : {S3::Start, S3::Centre, S3::End}) EXPECT_EQ(node->getSlot(s)->getScaleY(), 2) << s;
    // Narrower than its caps: the width grows to them, the height stays.
    node->setContentSize({15, 5});
    EXPECT_EQ(node->getLaidOutContentSize(), Size(20, 5));
    EXPECT_EQ(S3::createWithGroupName("bar", false), nullptr);  // no barT.png

    // A vertical repeat file of height 100: top cap 20, bottom cap 30, the centre 50 at y 55.
    for (auto [suffix, rows] : {std::pair{"T", 2}, {"C", 1}, {"B", 3}})
        writeCellImage(folder_.path() + "/pole" + suffix + ".png", 1, rows, std::vector<Pixel>(std::size_t(rows), kEnd));
    S3* pole = S3::createWithRepeatFile(folder_.path() + "/poleB.png", false, false);
    ASSERT_NE(pole, nullptr);
    EXPECT_EQ(pole->getSlot(S3::Centre), pole->getPieces()[2]);
    EXPECT_EQ(pole->getOriginalSize(), Size(10, 60));
    EXPECT_EQ(pole->getCapInsets(), Rect(0, 20, 10, 10));
    pole->setContentSize({10, 100});
    scene_->addChild(pole);
    drawFrames(1);
    EXPECT_EQ(pole->getSlot(S3::Centre)->getTextureRect().size.height, 50);
    EXPECT_EQ(pole->getSlot(S3::Centre)->getPosition(), Vec2(5, 55));
    EXPECT_EQ(pole->getSlot(S3::Start)->getPosition(), Vec2(5, 90));
    EXPECT_EQ(pole->getSlot(S3::End)->getPosition(), Vec2(5, 15));
    S3* broken = S3::create();
    EXPECT_FALSE(broken->initWithRepeatFile(folder_.path() + "/pole.png", true, false));  // no poleL.png
}

}  // namespace
}  // namespace engine::testing
