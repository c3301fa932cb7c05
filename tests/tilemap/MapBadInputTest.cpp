// Every file of a map cut short at any length, or holding garbage: each load fails or stops
// cleanly, tiles stay inside the 100 x 100 index and the visibility pass runs over whatever
// loaded. Meant for the sanitized builds as much as the plain one.
#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapMap.h"

namespace engine {
namespace {

// Damages map files and loads every damaged copy through the map classes. The feed method writes
// each copy under one fixed name and hands its path to the given load function. The tests differ
// in where the damage goes: the description, the parts it names, a layer alone, or grid and jump
// files alone. Apart from the tile bounds and one setup load nothing is checked about results, so
// a case fails mainly by crashing, hanging or tripping a sanitizer.
class MapBadInputTest : public testing::MapTest {
protected:
    // Every prefix of the text, then garbage of the same length.
    template <class Load>
    void feed(const std::string& name, const std::string& good, Load load) {
        // Length 0 writes an empty file and the last length the whole text, so the undamaged file
        // is loaded as well.
        for (std::size_t length = 0; length <= good.size(); ++length) load(write(name, good.substr(0, length)));
        // The fixed seed gives the same 50 garbage files in every run, so a failing round can be
        // repeated.
        srand15(7);
        for (int round = 0; round < 50; ++round) {
            std::string garbage(good.size(), '\0');
            for (char& c : garbage) c = static_cast<char>(rand15() & 0xFF);
            load(write(name, garbage));
        }
    }
};

TEST_F(MapBadInputTest, DescriptionsAndTheirPartsCutShortOrGarbage) {
    write("front.lyr", testing::tileLayer(2, 2));
    write("block.blk", testing::gridFile(4, 4, std::vector<unsigned char>(16, 1)));
    write("jump.jmp", "2 5 3 4 6 1 1");
    write("shelter.blk", testing::gridFile(4, 4, std::vector<unsigned char>(16, 0)));
    write("back.lyr", testing::tileLayer(1, 3));
    const std::string description = "front.lyr block.blk jump.jmp u shelter.blk i back.lyr";
    feed("test.map", description, [](const std::string&) {
        CCSwMap* map = CCSwMap::create();
        if (map->loadConfig("scene", "test.map")) map->prepareView({100, 100});
    });
    // The feed above ended with garbage in test.map, so the good description goes back before its
    // parts are damaged.
    write("test.map", description);
    const std::string grid = testing::gridFile(4, 4, std::vector<unsigned char>(16, 1));
    const std::pair<const char*, std::string> parts[] = {{"front.lyr", testing::tileLayer(3, 3)},
                                                         {"block.blk", grid},
                                                         {"jump.jmp", "3 1 1 1 2 2 2 3 3 3"},
                                                         {"shelter.blk", grid},
                                                         {"back.lyr", testing::tileLayer(3, 3)}};
    for (const auto& [part, good] : parts) {
        feed(part, good, [](const std::string&) {
            CCSwMap* map = CCSwMap::create();
            // The result is not looked at: centring, the update and the route search run even over
            // a map whose load stopped half way.
            map->loadConfig("scene", "test.map");
            map->prepareView({300, 300});
            map->update(0);
            std::vector<Vec2> route;
            map->findRoute({5, 5}, {50, 50}, route);
        });
    }
}

TEST_F(MapBadInputTest, LayerFilesNeverAddressTilesOutsideTheIndex) {
    // Of the added names, 0099 gives row 0, column 99, the last column inside the index, while
    // zz01 and -1-1 are not four digits.
    const std::string good = testing::tileLayer(3, 3) + "1 1 0 ab00zz01.png 1 1 0 ab0099.png 5 5 0 ab00-1-1.png";
    feed("layer.lyr", good, [](const std::string& path) {
        CCSwMap* map = CCSwMap::create();
        CCSwMapMap* layer = map->getFrontLayer();
        if (!layer->loadLayerFile(path)) return;
        for (const MapTile& tile : layer->getTileData().tiles) {
            EXPECT_GE(tile.row, 0);
            EXPECT_LT(tile.row, kMaxTileGrid);
            EXPECT_GE(tile.column, 0);
            EXPECT_LT(tile.column, kMaxTileGrid);
        }
        layer->updateTiles({-200, -200});
        layer->getTileNameAt(3, 3);
    });
}

TEST_F(MapBadInputTest, GridAndJumpFilesCutShortOrGarbage) {
    CCSwMapBlock* block = CCSwMapBlock::create();
    // One block serves all the loads of extra.blk, because an extra grid is refused until a main
    // grid exists. Those that load pile up on it.
    ASSERT_TRUE(block->loadFile(write("main.blk", testing::gridFile(5, 5, std::vector<unsigned char>(25, 0))), 14, 14));
    feed("extra.blk", testing::gridFile(5, 5, std::vector<unsigned char>(25, 1)),
         [block](const std::string& path) { block->addExtraGrid(path); });
    feed("grid.blk", testing::gridFile(6, 3, std::vector<unsigned char>(18, 1)), [](const std::string& path) {
        CCSwMapBlock* grid = CCSwMapBlock::create();
        // The loops start at -1 and end at the width and height themselves, so a ring of cells
        // just outside the grid is edited and queried too.
        if (grid->loadFile(path, 14, 14))
            for (int y = -1; y <= grid->getHeight(); ++y)
                for (int x = -1; x <= grid->getWidth(); ++x) grid->addValue(x, y, 0), grid->getFreeNeighbourMask(x, y);
    });
    feed("jump.jmp", "4 1 2 3 4 5 6 7 8 9 10 11 12", [](const std::string& path) {
        CCSwMapJump::create()->loadFile(path, 10, 10, 14, 14);
    });
}

}  // namespace
}  // namespace engine
