// Tiles on screen with the real render thread: ImageMagick-made tiles loaded around the
// window, read back at sample pixels; their pixel formats, the retries of a tile that fails,
// moving the view with goTo, and completions for a replaced map.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "files/FileUtils.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/support/WorkerHold.h"
#include "tests/support/StepUntil.h"
#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapClock.h"

namespace engine::testing {
namespace {

constexpr Pixel kWhite{255, 255, 255, 255};

// The base class here is the pixel-reading fixture and not MapTest, so the map root and the error
// capture are members of its own. They are destroyed after TearDown, which is when the scene
// manager's default settings come back.
class MapTilesOnScreenTest : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        // Texture completions come back through the file utilities' queue, as in the program.
        director()->getScheduler()->setEndOfUpdateHook([] { FileUtils::getInstance()->runMainThreadFunctions(); });
        std::filesystem::create_directories(files_.root() + "imgs");
        CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
        // At scale 1 a 256-pixel tile covers 256 points, so the positions and sample pixels in the
        // tests can be worked out directly from tile columns.
        settings->setMapScale(1.0f);
        settings->setLoadingProgressHandler([this](float p) { progress.push_back(p); });
        setMapClock([] { return 1000u; });  // the 8-second limit never ends these loads
    }
    void TearDown() override {
        setMapClock(nullptr);
        // The handler captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        CCSwMapSceneManager::getInstance()->setLoadingProgressHandler(nullptr);
        // The layer manager is shared by the tests, which reuse tile names with different
        // contents: ab000001.png is a green tile in one and unreadable bytes in another.
        CCSwMapLayerManager::getInstance()->reset();
        RenderGroupPixels::TearDown();
    }
    // A solid tile image made by ImageMagick.
    void tile(const std::string& name, const char* colour) {
        const std::string path = files_.root() + "imgs/" + name;
        // The PNG32: prefix makes ImageMagick write 8-bit RGBA; a single-colour image could
        // otherwise be stored in a smaller form without alpha.
        const std::string format = path.ends_with(".png") ? "PNG32:" : "";
        const std::string command = "convert -size 256x256 xc:'" + std::string(colour) + "' -quality 100 " + format + path;
        // A failed ASSERT returns from this helper alone, so the calling test carries on without
        // its tile.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The map is returned without a retain of its own, so a test must add it to the scene or
    // retain it before running frames.
    CCSwMap* mapOf(const std::string& layer) {
        files_.write("front.lyr", layer);
        files_.write("block.blk", gridFile(4, 4, std::vector<unsigned char>(16, 0)));
        files_.write("jump.jmp", "0");
        files_.write("shelter.blk", gridFile(4, 4, std::vector<unsigned char>(16, 0)));
        files_.write("test.map", "front.lyr block.blk jump.jmp u shelter.blk i");
        CCSwMap* map = CCSwMap::create();
        EXPECT_TRUE(map->loadConfig("scene", "test.map"));
        return map;
    }
    bool loadUntilDone(CCSwMap* map) {
        // Frames have to run while waiting, because the hook set in SetUp hands over texture
        // completions at the end of a scheduler update.
        return stepUntil([this] { runFrame(); }, [map] { return map->getLoadingState() == CCSwMap::kLoaded; });
    }
    std::string status(CCSwMap* map, const std::string& name) {
        const std::string line = map->getFrontLayer()->getTileStatus(name);
        // The text before "status=" is cut off. A line without that word would make substr throw,
        // since find then returns npos.
        return line.substr(line.find("status="));
    }

    MapRoot files_;
    CapturedErrors errors;
    std::vector<float> progress;
};

TEST_F(MapTilesOnScreenTest, TheFirstLoadShowsTheTilesUnderTheWindowAndReleasesTheRest) {
    tile("ab000000.png", "#ff0000");
    tile("ab000001.png", "#00ff00");
    tile("ab000100.png", "#0000ff");
    tile("ab000101.png", "#ffffff");
    CCSwMap* map = mapOf(tileLayer(2, 2));
    scene_->addChild(map);
    map->prepareView({256, 24});  // the window shows x 224..288 of the bottom row
    // The window is 64 x 48, so centring it on (256, 24) moves the map by 32 - 256 = -224 across
    // and 24 - 24 = 0 up.
    EXPECT_EQ(map->getPosition(), Vec2(-224, 0));
    ASSERT_TRUE(loadUntilDone(map));
    // Four tiles count towards the first load, so each arrival adds a quarter, including the
    // top-row tiles that are released at the end.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    drawFrames(3);
    // Window x 10 is map x 234, in column 0 of the bottom row, which is blue; x 54 is map x 278,
    // in the white column 1.
    EXPECT_EQ(readPixel(10, 10), kBlue);
    EXPECT_EQ(readPixel(54, 40), kWhite);
    // The top row shows 48 pixels at most: below the display scope, released at the end.
    EXPECT_EQ(map->getFrontLayer()->countLoadedTiles(), 2);
    EXPECT_EQ(status(map, "ab000000.png"), "status=0, parent=-1\n");
    EXPECT_EQ(status(map, "ab000101.png"), "status=2, parent=1\n");
    EXPECT_EQ(CCSwMapLayerManager::getInstance()->getTextureCount(), 2u);
    Texture2D* texture = CCSwMapLayerManager::getInstance()->getTexture("ab000100.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(texture->getUsageType(), 15);
}

TEST_F(MapTilesOnScreenTest, JpegTilesAreSixteenBitAndTheDefaultFormatComesBack) {
    tile("ab000000.jpg", "#00ff00");
    CCSwMap* map = mapOf(tileLayer(1, 1, ".jpg"));
    scene_->addChild(map);
    // The default is set to a format other than the one expected for the JPEG, so the later check
    // can tell whether loading put it back.
    Texture2D::setDefaultAlphaPixelFormat(static_cast<int>(PixelFormat::RGBA8888));
    map->prepareView({0, 0});
    ASSERT_TRUE(loadUntilDone(map));
    Texture2D* texture = CCSwMapLayerManager::getInstance()->getTexture("ab000000.jpg");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGB565);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), static_cast<int>(PixelFormat::RGBA8888));
    drawFrames(3);
    // The limits leave room for rounding: JPEG is lossy and RGB565 keeps five or six bits a
    // channel.
    const Pixel green = readPixel(20, 20);  // through JPEG and 16 bits
    EXPECT_GT(green.g, 240);
    EXPECT_LT(green.r, 16);
    EXPECT_LT(green.b, 16);
}

TEST_F(MapTilesOnScreenTest, AFirstLoadTileThatFailsIsTriedThreeTimesMoreThenCountsAsArrived) {
    tile("ab000000.png", "#ff0000");
    files_.write("imgs/ab000001.png", "not an image at all");
    CCSwMap* map = mapOf(tileLayer(1, 2));
    scene_->addChild(map);
    map->prepareView({0, 0});
    // The load must reach kLoaded although one tile never gets a texture; without the retry limit
    // a broken file would hold it up for good.
    ASSERT_TRUE(loadUntilDone(map));
    EXPECT_EQ(progress.back(), 1.0f);
    // One message for the whole series, written after the first attempt and its three retries, not
    // one for each attempt.
    EXPECT_EQ(errors.count("failed to load after 3 retries"), 1) << errors.joined();
    EXPECT_TRUE(errors.contains("imgs/ab000001.png"));
    EXPECT_EQ(map->getFrontLayer()->findTile("ab000001.png")->target, nullptr);
}

TEST_F(MapTilesOnScreenTest, GoToReleasesTheTilesOutsideTheNewWindow) {
    const char* colours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffffff"};
    // The names have row 00 and a two-digit column, so c = 2 gives ab000002.png.
    for (int c = 0; c < 4; ++c) tile("ab0000" + std::string("0") + std::to_string(c) + ".png", colours[c]);
    CCSwMap* map = mapOf(tileLayer(1, 4));
    scene_->addChild(map);
    map->prepareView({0, 24});
    ASSERT_TRUE(loadUntilDone(map));
    EXPECT_EQ(status(map, "ab000000.png"), "status=2, parent=1\n");
    map->goTo({1000, 24});
    // No frame has run since goTo, so the tile was released within that call and not by a later
    // update.
    EXPECT_EQ(status(map, "ab000000.png"), "status=0, parent=-1\n");
    // Centring on x 1000 would give 32 - 1000 = -968 and show 8 points beyond the map's right
    // edge, so the position stops at 64 - 1024 = -960.
    EXPECT_EQ(map->getPosition(), Vec2(64 - 1024, 0));
    EXPECT_EQ(map->getFrontTileNames().size(), 3u);  // columns 1 to 3
    ASSERT_TRUE(loadUntilDone(map));
    drawFrames(3);
    // Window x 30 is now map x 990, inside the white column 3, which starts at 768.
    EXPECT_EQ(readPixel(30, 20), kWhite);
    EXPECT_EQ(map->getFrontLayer()->countLoadedTiles(), 1);  // the others show 64 pixels or less
    EXPECT_EQ(map->getFrontLayer()->countDrawnTiles(), 1);
}

TEST_F(MapTilesOnScreenTest, CompletionsForAReplacedMapAreIgnored) {
    tile("ab000000.png", "#ff0000");
    // Holding the texture worker keeps the first map's request unfinished until the second map has
    // taken over.
    WorkerHold hold(*ThreadTaskManager::getInstance()->getIOTextureThreadTasks());
    CCSwMap* first = mapOf(tileLayer(1, 1));
    // The first map never joins the scene, so this reference keeps it alive through the frames
    // below, and its update is called by hand.
    first->retain();
    first->prepareView({0, 0});
    first->update(0);  // its request waits behind the held worker
    CCSwMap* second = mapOf(tileLayer(1, 1));
    scene_->addChild(second);
    second->prepareView({0, 0});
    hold.release();
    ASSERT_TRUE(loadUntilDone(second));
    // The second map may be done before the first one's completion is delivered, so more frames
    // run to let a late one arrive.
    for (int i = 0; i < 20; ++i) runFrame();
    // Both maps ask for the same tile name, yet the first stays in kLoading with no tiles: the
    // texture's arrival counts for the current map alone.
    EXPECT_EQ(first->getLoadingState(), CCSwMap::kLoading);
    EXPECT_EQ(first->getFrontLayer()->countLoadedTiles(), 0);
    EXPECT_EQ(second->getFrontLayer()->countLoadedTiles(), 1);
    first->release();
}

}  // namespace
}  // namespace engine::testing
