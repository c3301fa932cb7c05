// The director's frame statistics on label atlases over the built-in character image: the
// starting texts, the draw-count texts, a rebuild that keeps the texts, and the image's glyphs
// on screen.
#include "RenderGroupPixelSupport.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/StatsLabels.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine::testing {
namespace {

class StatsLabelsTest : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        installStatsLabels();
    }
    void TearDown() override {
        director()->setDisplayStats(false, 0, 0);
        director()->setStatsLabelMaker(nullptr);
        director()->createStatsLabel();
        RenderGroupPixels::TearDown();
    }
    std::string text(DirectorStatsLabels::Line line) { return director()->getStatsLabels()->getText(line); }
};

TEST_F(StatsLabelsTest, LinesAndTheirTexts) {
    director()->setDisplayStats(true, 20, 20);
    director()->createStatsLabel();
    DirectorStatsLabels* labels = director()->getStatsLabels();
    ASSERT_NE(labels, nullptr);
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("/cc_fps_images"), nullptr);
    EXPECT_EQ(text(DirectorStatsLabels::kFrameRate), "00.0");
    EXPECT_EQ(text(DirectorStatsLabels::kCalls), "000");
    EXPECT_EQ(text(DirectorStatsLabels::kVertices), "00000");
    director()->setDrawStats(5, 1234);
    EXPECT_EQ(text(DirectorStatsLabels::kCalls), "GL calls:     5");
    EXPECT_EQ(text(DirectorStatsLabels::kVertices), "GL verts:   1234");
    director()->setDrawStats(0, 99);  // a frame without calls changes nothing
    EXPECT_EQ(text(DirectorStatsLabels::kVertices), "GL verts:   1234");
    // A rebuild (a new view, a scale change) keeps the texts.
    director()->createStatsLabel();
    EXPECT_EQ(text(DirectorStatsLabels::kCalls), "GL calls:     5");
}

TEST_F(StatsLabelsTest, TheCharacterImageHoldsItsGlyphs) {
    director()->createStatsLabel();
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey("/cc_fps_images");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 12 * ('z' - '.' + 1));
    EXPECT_EQ(texture->getPixelsHigh(), 32);
    // "0:" at the bottom-left corner: the zero's fourth row "# # #" lit, dark, lit, and the
    // colon's cell dark in that row's left column.
    LabelAtlas* label = LabelAtlas::createEmpty();
    ASSERT_TRUE(label->initWithString("0:", texture, 12, 32, '.'));
    scene_->addChild(label);
    drawFrames();
    const Pixel white{255, 255, 255, 255};
    EXPECT_EQ(readPixel(1, 16), white);
    EXPECT_NE(readPixel(3, 16), white);
    EXPECT_EQ(readPixel(5, 16), white);
    EXPECT_NE(readPixel(13, 16), white);
    EXPECT_EQ(readPixel(15, 20), white) << "the colon's upper dot";
}

}  // namespace
}  // namespace engine::testing
