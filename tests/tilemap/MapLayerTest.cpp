// Tile layers without textures: layer files, tile names and sizes, the visibility pass's
// extents and its load decisions around the display scope, and the per-image texture settings.
#include <gtest/gtest.h>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"

namespace engine {
namespace {

// Loads layer files into the front layer of a fresh map and checks the tile records that come out,
// then runs the visibility pass on them. A layer file gives the map's size and then four words for
// each tile, from which the layer works out rows, columns and tile sizes. The pass, updateTiles,
// takes the layer's position, writes each tile's visible extent and from that decides whether its
// texture is requested. No image files are written, so a requested tile stays pending in state 1.
class MapLayerTest : public testing::MapTest {
protected:
    // Each call makes a new map, so no state passes from one case to the next. The map is kept in
    // map_ because the visibility tests must also make it the current one.
    CCSwMapMap* loadLayer(const std::string& name, const std::string& text) {
        map_ = CCSwMap::create();
        CCSwMapMap* layer = map_->getFrontLayer();
        EXPECT_TRUE(layer->loadLayerFile(write(name, text)));
        return layer;
    }
    CCSwMap* map_ = nullptr;
};

// Centres are measured with y upwards, so row 0 has the larger y. The first centre lies 128 from
// the left and 1024 - 896 = 128 from the top, which gives tiles of 256 x 256. Dividing the map's
// height by its two rows would give 512 instead.
TEST_F(MapLayerTest, ATwoByTwoLayerDerivesWholeTilesFromItsCentres) {
    CCSwMapMap* layer = loadLayer("front.lyr",
                                  "512 1024\n128 896 3 ab000000.png\n384 896 4 ab000001.png\n"
                                  "128 640 5 ab000100.png\n384 640 6 ab000101.png\n");
    EXPECT_EQ(layer->getMapWidth(), 512);
    EXPECT_EQ(layer->getMapHeight(), 1024);
    EXPECT_EQ(layer->getLayerName(), "ab00");
    EXPECT_EQ(layer->getImageExtension(), ".png");
    const MapTileData& data = layer->getTileData();
    EXPECT_EQ(data.columns, 2);
    EXPECT_EQ(data.rows, 2);
    ASSERT_EQ(data.tiles.size(), 4u);
    const int rows[] = {0, 0, 1, 1}, columns[] = {0, 1, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data.tiles[i].width, 256) << i;
        EXPECT_EQ(data.tiles[i].height, 256) << i;
        EXPECT_EQ(data.tiles[i].row, rows[i]);
        EXPECT_EQ(data.tiles[i].column, columns[i]);
        EXPECT_EQ(data.tiles[i].c, 3 + static_cast<int>(i));
    }
    EXPECT_EQ(layer->findTileIndex("ab000101.png"), 3);
    // The arguments are cells of 14 pixels. The tile ab000100.png has its centre at (128, 640) and
    // covers x 0 to 256 and y 512 to 768, which holds the point.
    EXPECT_EQ(layer->getTileNameAt(10, 40), "ab000100.png");  // (140, 560) in pixels
    // Before any pass a tile has no target, status 0 and no parent. An unknown name gives a
    // message and not an empty text.
    EXPECT_EQ(layer->getTileStatus("ab000001.png"), "img=ab000001.png, target=(nil), status=0, parent=-1\n");
    EXPECT_EQ(layer->getTileStatus("nothing.png"), "can not find layer");
}

TEST_F(MapLayerTest, TileNamesGiveRowColumnAndLayerNameAndBadDigitsDropTheRecord) {
    // The extension starts at the first dot and the four characters before it are row and column,
    // two digits each. The layer name is the first four characters of the first name, even where
    // they overlap the digits: zz0102 gives zz01. It is taken from a dropped record too, as abx2
    // shows. A name without a dot still gives its cell and leaves the extension to the next name.
    const struct {
        std::string text;
        std::vector<std::pair<int, int>> cells;  // (row, column) of the records kept
        std::string name, extension;
    } cases[] = {
        {"10 10 1 1 0 ab000203.png", {{2, 3}}, "ab00", ".png"},
        {"10 10 1 1 0 zz0102.tile.jpg 1 1 0 zz0304.tile.jpg", {{1, 2}, {3, 4}}, "zz01", ".tile.jpg"},
        {"10 10 1 1 0 noext0099 1 1 0 q0405.png", {{0, 99}, {4, 5}}, "noex", ".png"},
        {"10 10 1 1 0 abx203.png 1 1 0 ab-10.png 1 1 0 a.png 1 1 0 ab009999.png", {{99, 99}}, "abx2", ".png"},
        {"10 10 1 1 0 ab000001.png 1 1", {{0, 1}}, "ab00", ".png"},  // a record cut short is dropped
    };
    for (const auto& c : cases) {
        CCSwMapMap* layer = loadLayer("l.lyr", c.text);
        std::vector<std::pair<int, int>> cells;
        for (const MapTile& tile : layer->getTileData().tiles) cells.emplace_back(tile.row, tile.column);
        EXPECT_EQ(cells, c.cells) << c.text;
        EXPECT_EQ(layer->getLayerName(), c.name) << c.text;
        EXPECT_EQ(layer->getImageExtension(), c.extension) << c.text;
    }
}

// After the map's size each line holds whole tiles: words that make no whole tile are not read
// and cost their own line only; every report names the line it is about.
TEST_F(MapLayerTest, EachLineHoldsWholeTilesAndEachReportNamesItsLine) {
    // These two texts recur in several expected reports: the first for lines of tiles, the second
    // for the size's line, which may carry tiles after its two numbers.
    const std::string cut = "(a tile's x, y, draw order and image name)";
    const std::string four = "4 a tile: x, y, draw order, image name";
    const struct {
        const char* mistake;
        std::string text;
        std::vector<std::pair<int, int>> cells;  // (row, column) of the tiles read
        std::vector<std::string> reports;        // after "<path>, "
    } cases[] = {
        {"none", "512 256\n128 128 0 t0000.png\n384 128 0 t0001.png\n", {{0, 0}, {0, 1}}, {}},
        {"two tiles on a line", "512 256\n128 128 0 t0000.png 384 128 0 t0001.png", {{0, 0}, {0, 1}}, {}},
        {"lines ended by CR alone", "512 256\r128 128 0 t0000.png\r384 128 0 t0001.png\r", {{0, 0}, {0, 1}}, {}},
        {"a word missing", "512 256\n128 128 t0000.png\n384 128 0 t0001.png\n", {{0, 1}},
         {"line 2: found 3 words, expected 4 " + cut + "; the line is not read"}},
        {"a word too many on the size's line", "512 256 9\n128 128 0 t0000.png\n", {{0, 0}},
         {"line 1: found 3 words, expected 2 or 6 (the map's width and height, then " + four +
          "); the last 1 is not read"}},
        {"the size's line running on", "512 256 128 128 0 t0000.png 384\n384 128 0 t0001.png", {{0, 0}, {0, 1}},
         {"line 1: found 7 words, expected 6 or 10 (the map's width and height, then " + four +
          "); the last 1 is not read"}},
        {"two lines of two words", "512 256\n128 128\n0 t0000.png\n", {},
         {"line 2 and 1 more: found 2 words, expected 4 " + cut + "; the line is not read"}},
        {"numbers that are not whole numbers", "512 256\n12a 128 +5 t0000.png\n384 1e2 0 t0001.png\n",
         {{0, 0}, {0, 1}},
         {"line 2, tile t0000.png and 1 more: found '12a' for its x, expected a whole number (read as 12)"}},
        {"a name without its digits", "512 256\n128 128 0 t0000.png\n384 128 0 tzz01.png\n", {{0, 0}},
         {"line 3, tile tzz01.png: found no row and column digits, expected 4 digits before the extension, row "
          "then column (town0203.png: row 2, column 3)"}},
        {"tiles out of order", "512 256\n384 128 0 t0001.png\n128 128 0 t0000.png\n", {{0, 1}, {0, 0}},
         {"line 2, tile t0001.png and 1 more: found as tile 1, expected tile 2 (1 x 2 tiles listed row by row from "
          "the top, each row from the left)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mistake);
        errors.clear();
        CCSwMapMap* layer = loadLayer("l.lyr", c.text);
        // The size is read in every case, whatever is wrong with the words after it.
        EXPECT_EQ(layer->getMapWidth(), 512);
        std::vector<std::pair<int, int>> cells;
        for (const MapTile& tile : layer->getTileData().tiles) cells.emplace_back(tile.row, tile.column);
        // Tiles keep the order of the file, also when it is not row by row: the swapped case
        // yields (0, 1) before (0, 0) and is reported, not sorted.
        EXPECT_EQ(cells, c.cells);
        std::vector<std::string> reports;
        for (const std::string& report : c.reports) reports.push_back(root() + "l.lyr, " + report + "\n");
        // The whole list is compared, so an extra report fails the case as much as a missing one,
        // and the correct texts must give none.
        EXPECT_EQ(errors.lines(), reports);
    }
}

TEST_F(MapLayerTest, AnXLayerSetsOnlyTheSizeAndShortFilesFail) {
    // With the extension .x the first two numbers are used and the rest is ignored, although 100
    // 100 3 ab000000.png would make a whole tile.
    CCSwMapMap* layer = loadLayer("back.x", "640 960 7 7 100 100 3 ab000000.png");
    EXPECT_EQ(layer->getMapWidth(), 640);
    EXPECT_EQ(layer->getMapHeight(), 960);
    EXPECT_TRUE(layer->getTileData().tiles.empty());
    EXPECT_EQ(layer->getLayerFileName(), root() + "back.x");
    EXPECT_FALSE(layer->loadLayerFile(write("one.lyr", "5")));
    EXPECT_FALSE(layer->loadLayerFile(root() + "missing.lyr"));
    // One number is too short for a size, and a missing file gives none, so the width of the
    // earlier load stays.
    EXPECT_EQ(layer->getMapWidth(), 640);
}

// One row of four 256-pixel tiles, 1024 x 256, its layer at scale 1 in a 640 x 480 window.
class MapVisibilityTest : public MapLayerTest {
protected:
    void SetUp() override {
        MapLayerTest::SetUp();
        layer_ = loadLayer("row.lyr", "1024 256 128 128 0 ab000000.png 384 128 0 ab000001.png "
                                      "640 128 0 ab000002.png 896 128 0 ab000003.png");
        // At scale 1 a layer pixel is a window pixel, so the extents can be read straight off the
        // tile edges 0, 256, 512, 768 and 1024.
        layer_->setScale(1.0f);
        CCSwMapLayerManager::getInstance()->setCurrentMap(map_);
    }
    std::vector<std::int32_t> widths() const {
        std::vector<std::int32_t> result;
        for (const MapTile& tile : layer_->getTileData().tiles) result.push_back(tile.visibleWidth);
        return result;
    }
    std::vector<std::int32_t> states() const {
        std::vector<std::int32_t> result;
        for (const MapTile& tile : layer_->getTileData().tiles) result.push_back(tile.state);
        return result;
    }
    CCSwMapMap* layer_ = nullptr;
};

TEST_F(MapVisibilityTest, TilesInViewCarryTheirVisibleLengthAndTheirNeighboursTakeItWithoutTheBit) {
    // The third tile covers 512 to 768 and shows 640 - 512 = 128. The fourth is out of view and
    // takes over that 128, without kTileInView.
    layer_->updateTiles({0, 0});  // view [0, 640]
    EXPECT_EQ(widths(), (std::vector<std::int32_t>{kTileWhollyInView, kTileWhollyInView, kTileInView + 128, 128}));
    EXPECT_EQ(layer_->getTileData().tiles[0].visibleHeight, kTileWhollyInView);
    // The second tile shows 512 - 300 = 212, which the first takes over from outside the view. The
    // fourth shows 940 - 768 = 172.
    layer_->updateTiles({-300, 0});  // view [300, 940]
    EXPECT_EQ(widths(), (std::vector<std::int32_t>{212, kTileInView + 212, kTileWhollyInView, kTileInView + 172}));
    // The view now starts at 2000. The last tile has no neighbour on that side, and the neighbours
    // of the others show nothing themselves, so all extents are 0.
    layer_->updateTiles({-2000, 0});  // view beyond the map: no neighbour towards it
    EXPECT_EQ(widths(), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST_F(MapVisibilityTest, TilesAreRequestedAboveTheScopePlusThirtyAndNothingChangesBetween) {
    // The third tile shows 128 as well but is requested because it is in view itself. The limit of
    // 130 matters for extents taken over from a neighbour.
    layer_->updateTiles({0, 0});  // the fourth tile's neighbour shows 128: between 100 and 130
    EXPECT_EQ(states(), (std::vector<std::int32_t>{1, 1, 1, 0}));
    // The view ends at 650, so the third tile shows 650 - 512 = 138 and the fourth takes that
    // over.
    layer_->updateTiles({-10, 0});  // 138: above 130
    EXPECT_EQ(states(), (std::vector<std::int32_t>{1, 1, 1, 1}));
    // The view starts at 400 and the second tile shows 512 - 400 = 112. That lies between the
    // scope of 100 and the request limit of 130, where a tile keeps its state; the gap stops tiles
    // near the edge from switching back and forth.
    layer_->updateTiles({-400, 0});  // the first tile's neighbour shows 112: a pending load stays
    EXPECT_EQ(widths()[0], 112);
    EXPECT_EQ(states(), (std::vector<std::int32_t>{1, 1, 1, 1}));
    CCSwMapSceneManager::getInstance()->setDisplayScope(300);  // 112 is below: without a target nothing changes
    layer_->updateTiles({-400, 0});
    EXPECT_EQ(states(), (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST_F(MapVisibilityTest, TheLoadAllFlagRequestsEveryTileWhereverTheViewIs) {
    CCSwMapSceneManager::getInstance()->setLoadAllLayers(1);
    // This position puts the view far outside the map. With the flag set the geometry is not
    // consulted: all four extents read as wholly in view and all four tiles are requested.
    layer_->updateTiles({-5000, 3000});
    EXPECT_EQ(widths(), (std::vector<std::int32_t>(4, kTileWhollyInView)));
    EXPECT_EQ(states(), (std::vector<std::int32_t>(4, 1)));
}

TEST_F(MapVisibilityTest, RecordsFewerThanTheGridGiveMissingTilesNoExtent) {
    // Rows 0 and 1 named, but only three records: tile (1, 1) is missing.
    CCSwMapMap* layer = loadLayer("gap.lyr", "512 512 128 384 0 ab000000.png 384 384 0 ab000001.png "
                                             "128 128 0 ab000100.png");
    layer->setScale(1.0f);
    layer->updateTiles({-300, 0});  // view [300, 940] x [0, 480]
    const auto& tiles = layer->getTileData().tiles;
    // Index 2 is tile (1, 0), which ends at x = 256, left of the view. Its neighbour towards the
    // view would be (1, 1), and the pass must treat that gap as showing nothing instead of reading
    // another tile.
    EXPECT_EQ(tiles[2].visibleWidth, 0);  // its neighbour towards the view does not exist
    // Tile (0, 1) covers 256 to 512 and shows 512 - 300 = 212, so the gap in the next row does not
    // disturb it.
    EXPECT_EQ(tiles[1].visibleWidth, kTileInView + 212);
}

TEST_F(MapLayerTest, TileTexturesTakeTheirImagesPixelFormatAndTheSettingsComeBack) {
    CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    // A jpg takes format 4 whatever the map's format is. A png follows the map for 2 and 8, and
    // gets 2 when the map says 4. The extension is compared with its case, so .PNG and .JPG give
    // -1, as .webp does.
    const struct { const char* name; int mapFormat; int expected; } cases[] = {
        {"a.jpg", 2, 4}, {"a.jpeg", 8, 4}, {"a.png", 2, 2}, {"a.png", 8, 8}, {"a.png", 4, 2},
        {"a.PNG", 8, -1}, {"a.webp", 8, -1}, {"a.JPG", 2, -1}};
    for (const auto& c : cases) {
        settings->setMapPixelFormat(c.mapFormat);
        EXPECT_EQ(CCSwMapLayerManager::pixelFormatForImage(c.name), c.expected) << c.name << " " << c.mapFormat;
    }
    settings->setMapPixelFormat(2);
    // The values 9 and 3 differ from what a load of a jpg would set up, so a load that failed to
    // put the old settings back would show. With map format 2 the jpg itself asks for 4.
    Texture2D::setDefaultAlphaPixelFormat(9);
    TextureCache::getInstance()->setAsyncPriority(3);
    CCSwMapLayerManager::getInstance()->loadTextureForLayer("x.jpg", 0);  // missing: no completion
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), 9);
    EXPECT_EQ(TextureCache::getInstance()->getAsyncPriority(), 3);
    // The default pixel format is static and outlives this test, so it is set back for the tests
    // that follow.
    Texture2D::setDefaultAlphaPixelFormat(0);
}

}  // namespace
}  // namespace engine
