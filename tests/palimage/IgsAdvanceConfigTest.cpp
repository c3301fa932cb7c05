// Advance-sprite configurations of palette images: the text form's animations per direction
// (names from the stem, whole numbers from 100 on, offsets from the image frames, entries the
// images lack left out), and the one sheet 1024 wide their frames are packed into (rows in
// configuration order, frames wider than the sheet skipped, a sheet taller than allowed
// refused), reached through the configuration cache and its bundles.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IgsFixtures.h"
#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "palimage/IgsAdvanceConfig.h"
#include "palimage/ImagesRes.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

// A coded line of one palette index across the width (runs of at most 63).
std::vector<uint8_t> solidLine(int width, uint8_t index) {
    std::vector<uint8_t> line;
    for (int left = width; left > 0; left -= 63) {
        line.push_back(uint8_t(0x80 | std::min(left, 63)));
        line.push_back(index);
    }
    return line;
}

// directions x frames frames of one size and placement.
IgsBuilder grid(int directions, int frames, uint16_t width, uint16_t height, int16_t x = 0, int16_t y = 0) {
    IgsBuilder b;
    b.directions = uint16_t(directions);
    b.framesPerDirection = uint16_t(frames);
    b.frames.assign(size_t(directions * frames), IgsFrame{x, y, width, height});
    for (int f = 0; f < directions * frames; ++f)
        for (int r = 0; r < height; ++r) b.lines.push_back(solidLine(width, uint8_t(f + 1)));
    return b;
}

class IgsAdvanceConfigTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        installPaletteImageFrames();
        std::filesystem::create_directories(folder_.path() + "/role");
    }
    void TearDown() override {
        AdvanceSpriteCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        GLTestFixture::TearDown();
    }
    // role/<name>.igs and role/<name>.spr with the frame entries; answers the .spr path.
    std::string write(const std::string& name, const IgsBuilder& image, const std::string& frames) {
        const std::vector<uint8_t> bytes = image.bytes();
        std::ofstream(folder_.path() + "/role/" + name + ".igs", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::string spr = folder_.path() + "/role/" + name + ".spr";
        std::ofstream(spr, std::ios::binary) << "[frames]\n" << frames << "\n";
        return spr;
    }
    std::string stem(const std::string& name) { return folder_.path() + "/role/" + name; }

    CapturedErrors errors;
    platform::test::TempFolder folder_;
};

TEST_F(IgsAdvanceConfigTest, TextFormAnimationsPerDirection) {
    // Eight directions of 13 frames, 4 x 2 placed at (1, 5); entry 13 is past the frames.
    const std::string spr = write("hero", grid(8, 13, 4, 2, 1, 5), "12 1\n13 1\n0 0");
    std::unique_ptr<AdvanceSpriteConfigData> config = parseSprConfigData(spr);
    ASSERT_NE(config, nullptr) << errors.joined();
    EXPECT_EQ(config->plistPath, spr);
    ASSERT_NE(config->container, nullptr);
    std::vector<std::string> names;
    for (const auto& [name, animation] : config->animations) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"hero_dir00", "hero_dir01", "hero_dir02", "hero_dir03", "hero_dir04",
                                               "hero_dir05", "hero_dir06", "hero_dir07"}));
    const AdvanceSpriteAnimConfig& dir3 = config->animations.at("hero_dir03");
    EXPECT_EQ(dir3.framesPerSecond, 30);
    ASSERT_EQ(dir3.frames.size(), 2u);
    EXPECT_EQ(dir3.frames[0].spriteFrameName, stem("hero") + "_dir0312");
    EXPECT_EQ(dir3.frames[1].spriteFrameName, stem("hero") + "_dir0300");
    EXPECT_EQ(dir3.frames[0].offsetX, 1);  // 4 / 2 - 1
    EXPECT_EQ(dir3.frames[0].offsetY, 4);  // 5 - 2 / 2
    EXPECT_EQ(dir3.frames[0].circleCount, 1);
    EXPECT_EQ(dir3.frames[1].circleCount, 0);
    auto* container = dynamic_cast<IgsImageContainer*>(config->container.get());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->frames.at(stem("hero") + "_dir0312"), container->images.images[0]->frameAt(3, 12));
    EXPECT_EQ(container->frames.size(), 16u);

    // Directions from 100 on keep all their digits: no two directions share a name.
    config = parseSprConfigData(write("crowd", grid(101, 1, 1, 1), "0 1"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->animations.size(), 101u);
    EXPECT_EQ(config->animations.at("crowd_dir10").frames.at(0).spriteFrameName, stem("crowd") + "_dir1000");
    EXPECT_EQ(config->animations.at("crowd_dir100").frames.at(0).spriteFrameName, stem("crowd") + "_dir10000");
    EXPECT_EQ(igsNumberField(7), "07");
    EXPECT_EQ(igsNumberField(123), "123");

    EXPECT_EQ(parseSprConfigData(folder_.path() + "/role/none.spr"), nullptr) << "its image is missing";
    EXPECT_TRUE(errors.contains("AdvanceSpriteCache::parseSprConfigData is not a valid anim config!"));
}

TEST_F(IgsAdvanceConfigTest, FramesPackIntoOneSheetThroughTheCache) {
    const std::string spr = write("hero", grid(8, 13, 4, 2, 1, 5), "12 1\n13 1\n0 0");
    AdvanceSpriteConfigData* config = AdvanceSpriteCache::getInstance()->getConfigData(spr);
    ASSERT_NE(config, nullptr) << errors.joined();
    EXPECT_EQ(config->plistPath, spr) << "the text form keeps its path";
    addConfigSpriteFrames(*config);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(spr));
    // Sixteen 4 x 2 frames in configuration order along one row; dir03's frame 12 is the 7th.
    SpriteFrame* frame = frames->getSpriteFrameByName(stem("hero") + "_dir0312");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect().origin.x, 24);
    EXPECT_EQ(frame->getRect().size.width, 4);
    ASSERT_NE(frame->getTexture(), nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelsWide(), 1024);
    EXPECT_EQ(frame->getTexture()->getPixelsHigh(), 2);
    EXPECT_EQ(frame->getTexture()->getPixelFormat(), PixelFormat::AI88) << "palette indices and alpha";
    // The bundle: a circle count of 0 adds no frame; palette frames keep their image.
    AnimationBundle* bundle = AdvanceSpriteCache::getInstance()->getAnimationBundle(*config, spr);
    AdvanceSpriteAnimation* dir3 = bundle->find("hero_dir03");
    ASSERT_NE(dir3, nullptr);
    ASSERT_EQ(dir3->getFrameCount(), 1);
    EXPECT_EQ(dir3->getFrame(0)->getSpriteFrame(), frame);
    auto* container = dynamic_cast<IgsImageContainer*>(config->container.get());
    EXPECT_EQ(dir3->getFrame(0)->getImageRes(), container->images.images[0]);
    EXPECT_EQ(dir3->getFrame(0)->offsetX, 1);
}

TEST_F(IgsAdvanceConfigTest, SheetRowsWideFramesAndTallSheets) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    {
        // Ten 600 x 100 frames: one per row, a sheet of 1024 x 1000.
        std::unique_ptr<AdvanceSpriteConfigData> config =
            parseSprConfigData(write("rows", grid(1, 10, 600, 100), "0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n6 1\n7 1\n8 1\n9 1"));
        ASSERT_NE(config, nullptr);
        addSpriteFramesWithIgs(*frames, *config, 4096);
        for (int k = 0; k < 10; ++k) {
            SpriteFrame* frame = frames->getSpriteFrameByName(stem("rows") + "_dir00" + igsNumberField(k));
            ASSERT_NE(frame, nullptr) << k;
            EXPECT_EQ(frame->getRect().origin.x, 0) << k;
            EXPECT_EQ(frame->getRect().origin.y, 100 * k) << k;
        }
        EXPECT_EQ(frames->getSpriteFrameByName(stem("rows") + "_dir0000")->getTexture()->getPixelsHigh(), 1000);
    }
    {
        // A frame wider than the sheet is skipped with its line; the rest pack as before.
        IgsBuilder image = grid(1, 2, 8, 1);
        image.tag = "I4";  // no palette: RGBA
        image.frames[1].width = 1100;
        image.lines[1] = solidLine(1100, 3);
        std::unique_ptr<AdvanceSpriteConfigData> config = parseSprConfigData(write("wide", image, "0 1\n1 1"));
        ASSERT_NE(config, nullptr) << errors.joined();
        addSpriteFramesWithIgs(*frames, *config, 4096);
        EXPECT_EQ(frames->getSpriteFrameByName(stem("wide") + "_dir0001"), nullptr);
        EXPECT_TRUE(errors.contains("wider than the sheet"));
        SpriteFrame* narrow = frames->getSpriteFrameByName(stem("wide") + "_dir0000");
        ASSERT_NE(narrow, nullptr);
        EXPECT_EQ(narrow->getTexture()->getPixelFormat(), PixelFormat::RGBA8888);
    }
    {
        // Taller than the largest texture: refused, nothing made, not marked loaded.
        std::unique_ptr<AdvanceSpriteConfigData> config = parseSprConfigData(write("tall", grid(1, 3, 600, 100), "0 1\n1 1\n2 1"));
        ASSERT_NE(config, nullptr);
        addSpriteFramesWithIgs(*frames, *config, 250);
        EXPECT_EQ(frames->getSpriteFrameByName(stem("tall") + "_dir0000"), nullptr);
        EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(config->plistPath));
        EXPECT_TRUE(errors.contains("taller than the largest texture (250)"));
    }
    AdvanceSpriteConfigData bare;
    addSpriteFramesWithIgs(*frames, bare, 4096);
    EXPECT_TRUE(errors.contains("ERROR:addSpriteFramesWithIgs do not has container"));
}

}  // namespace
}  // namespace engine::testing
