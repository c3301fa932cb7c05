// Grid actions on the real render thread: the target drawn through a window-sized render texture
// shown as a grid whose vertices the actions move.
#include <cmath>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/GridAction.h"
#include "engine/base/Random.h"

namespace engine::testing {
namespace {

class GridActionPixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        square_ = layer(kRed, 20, 14, 20, 20);
        scene_->addChild(square_);
        drawFrames();
    }
    LayerColor* square_ = nullptr;
};

TEST_F(GridActionPixels, TheTargetIsDrawnThroughTheGridAndMovesWithItsVertices) {
    Shaky3D* action = Shaky3D::create(1.0f, Size(2, 2), 0, false);
    action->retain();
    action->startWithTarget(square_);
    GridEffectNode* grid = action->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(square_->isVisible());
    drawFrames();
    // At rest the grid shows the target where it was.
    EXPECT_EQ(readPixel(22, 16), kRed);
    EXPECT_EQ(readPixel(45, 16), kBlack);
    // All vertices 10 pixels to the right: the picture follows.
    for (int i = 0; i <= grid->getColumns(); ++i)
        for (int j = 0; j <= grid->getRows(); ++j) {
            const Vec3 v = grid->getOriginalVertex(i, j);
            grid->setVertex(i, j, Vec3(v.x + 10, v.y, v.z));
        }
    grid->applyVertices();
    drawFrames();
    EXPECT_EQ(readPixel(22, 16), kBlack);
    EXPECT_EQ(readPixel(45, 16), kRed);
    action->stop();
    EXPECT_TRUE(square_->isVisible());
    EXPECT_EQ(square_->getParent()->getChildren().size(), 2u);  // the default camera and the square
    drawFrames();
    EXPECT_EQ(readPixel(22, 16), kRed);
    action->release();
}

TEST_F(GridActionPixels, ShakyOffsetsComeFromTheClassicGeneratorAndWavesFromTheSine) {
    Shaky3D* shaky = Shaky3D::create(1.0f, Size(2, 1), 3, true);
    shaky->retain();
    shaky->startWithTarget(square_);
    srand15(7);
    shaky->update(0.5f);
    srand15(7);
    GridEffectNode* grid = shaky->getGrid();
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j) {
            const Vec3 rest = grid->getOriginalVertex(i, j), moved = grid->getVertex(i, j);
            const float dx = static_cast<float>(rand15() % 6 - 3), dy = static_cast<float>(rand15() % 6 - 3);
            const float dz = static_cast<float>(rand15() % 6 - 3);
            EXPECT_EQ(moved.x, rest.x + dx);
            EXPECT_EQ(moved.y, rest.y + dy);
            EXPECT_EQ(moved.z, rest.z + dz);
        }
    drawFrames();  // the shaken picture still draws
    shaky->stop();
    shaky->release();

    Waves3D* waves = Waves3D::create(2.0f, Size(4, 4), 2, 8.0f);
    waves->retain();
    waves->setAmplitudeRate(0.5f);
    waves->startWithTarget(square_);
    waves->update(0.3f);
    grid = waves->getGrid();
    const Vec3 rest = grid->getOriginalVertex(1, 2);
    const float expected = std::sin(3.14159265358979f * 0.3f * 2 * 2 + (rest.y + rest.x) * 0.01f) * 8.0f * 0.5f;
    EXPECT_NEAR(grid->getVertex(1, 2).z, expected, 1e-4);
    EXPECT_EQ(grid->getVertex(1, 2).x, rest.x);
    EXPECT_NE(expected, 0.0f);
    waves->stop();
    waves->release();
}

}  // namespace
}  // namespace engine::testing
