// Grey on a set's Spine animation, drawn on the real render thread: the set's grey reaches the
// skeleton's attachment sprites only when the set was loaded for shader sprites.
#include <fstream>

#include "animset/AnimFileCache.h"
#include "animsetnode/AnimSet.h"
#include "spinenode/SpineAnimationManager.h"
#include "tests/animsetnode/AnimSetFixture.h"
#include "tests/platform/TempFolder.h"
#include "tests/spinenode/SpineNodeFixtures.h"

namespace engine::testing {
namespace {

using extension::CAnimSet;

constexpr int kRedX = 20, kRedY = 8;

class AnimSpineGrey : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        extension::AnimFileCache::instance().clear();
        ASSERT_NE(addFrameSheet(folder_.path()), nullptr);
    }
    void TearDown() override {
        scene_->removeAllChildren();
        drawFrames(1);
        spine::SpineAnimationManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    // A set of one Spine block; the region's red half is centred on (kRedX, kRedY).
    CAnimSet* spineSet(std::uint32_t flags) {
        SpineFiles files(folder_.path());
        extension::testing::Block block;
        block.type = 6;
        block.args = files.json() + " " + files.atlas();
        const std::string path = folder_.path() + "/spine" + std::to_string(flags) + ".ani";
        std::ofstream(path, std::ios::binary) << extension::testing::setText({block});
        CAnimSet* set = CAnimSet::create();
        EXPECT_TRUE(set->initWithFile(path, flags));
        set->setPosition(12, 8);
        scene_->addChild(set);
        return set;
    }
    static void expectGrey(Pixel p) {
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
        // The luminance of pure red.
        EXPECT_NEAR(p.r, 54, 3);
    }
    platform::test::TempFolder folder_;
};

TEST_F(AnimSpineGrey, TheSetsGreyTurnsTheSkeletonGreyAndBack) {
    CAnimSet* set = spineSet(extension::kAnimShaderSprites);
    drawFrames(3);
    ASSERT_EQ(readPixel(kRedX, kRedY), kRed) << "the red half of the region";
    set->setGrey(true);
    drawFrames(3);
    expectGrey(readPixel(kRedX, kRedY));
    EXPECT_TRUE(set->m_Anims.at(0)->isGrey());
    set->setGrey(false);
    drawFrames(3);
    EXPECT_EQ(readPixel(kRedX, kRedY), kRed);
}

TEST_F(AnimSpineGrey, WithoutShaderSpritesTheSkeletonKeepsItsColours) {
    CAnimSet* set = spineSet(0);
    set->setGrey(true);
    drawFrames(3);
    EXPECT_EQ(readPixel(kRedX, kRedY), kRed);
    EXPECT_FALSE(set->m_Anims.at(0)->isGrey());
}

}  // namespace
}  // namespace engine::testing
