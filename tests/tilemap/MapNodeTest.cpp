// The map node without textures: loading a description, centring within the map's edges, the
// tiles of the first load, its progress and time limit, tile keys, the background's speed and
// script nodes placed on shelter cells.
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "script/Interpreter.h"
#include "script/PythonApi.h"
#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCSwMap.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapLayerManager.h"
#include "tilemap/CCSwMapMap.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapClock.h"

namespace engine {
namespace {

using testing::tileLayer;

// Drives the map node through its whole life without images: loadConfig reads the parts,
// prepareView centres the window and lists the tiles of the first load, update requests them, and
// onTileReady counts them in. The loading state moves from kPrepared over kLoading to kLoaded, and
// the progress handler records what is reported on the way. Time comes from a clock the tests set
// by hand. Other tests cover centring, tile keys, the slower background and shelter cells.
class MapNodeTest : public testing::MapTest {
protected:
    // The base fixture comes first, because the settings here change what it sets up. Scale 1
    // makes window pixels and map pixels equal. The handler and the clock write to and read from
    // members of this object.
    void SetUp() override {
        MapTest::SetUp();
        CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
        settings->setMapScale(1.0f);
        settings->setLoadingProgressHandler([this](float p) { progress.push_back(p); });
        setMapClock([this] { return now; });
    }
    // Both functions capture this object, so they are removed before it is destroyed; a later test
    // that called them would reach a dead fixture. The layer manager is reset as well, since it
    // still holds the current map.
    void TearDown() override {
        setMapClock(nullptr);
        CCSwMapSceneManager::getInstance()->setLoadingProgressHandler(nullptr);
        CCSwMapLayerManager::getInstance()->reset();
        MapTest::TearDown();
    }
    // A description with the front layer, a 40 x 40 block grid, a jump file and a shelter grid.
    void writeMap(const std::string& frontLayer, const std::string& extra = "") {
        write("front.lyr", frontLayer);
        write("block.blk", testing::gridFile(40, 40, std::vector<unsigned char>(1600, 0)));
        write("jump.jmp", "1 9 2 3");
        std::vector<unsigned char> shelter(1600, 0);
        // Cells lie row by row, so column 3 of row 2 is at 2 x 40 + 3 = 83.
        shelter[2 * 40 + 3] = 1;  // cell (3, 2)
        write("shelter.blk", testing::gridFile(40, 40, shelter));
        write("test.map", "front.lyr block.blk jump.jmp unused shelter.blk ignored" + extra);
    }
    CCSwMap* loadedMap() {
        CCSwMap* map = CCSwMap::create();
        EXPECT_TRUE(map->loadConfig("scene", "test.map"));
        return map;
    }
    std::vector<float> progress;
    // The fake clock in milliseconds; it stands still until a test moves it.
    std::uint32_t now = 1000;
};

TEST_F(MapNodeTest, ADescriptionLoadsEveryPartUnderTheResourceRoot) {
    writeMap(tileLayer(2, 2), " back.x");
    write("back.x", "640 960 0 0");
    CCSwMap* map = loadedMap();
    // The name passed in was scene, but once the front layer is loaded its own layer name takes
    // over.
    EXPECT_EQ(map->getConfigName(), "ab00");
    EXPECT_EQ(map->getFrontLayer()->getTileCount(), 4u);
    EXPECT_EQ(map->getBlockGrid()->getWidth(), 40);
    EXPECT_EQ(map->getBlockGrid()->getCellWidth(), 14);
    // In "1 9 2 3" the first number is the count, 9 the jump value and (2, 3) the column and row.
    // getAllJumps puts the cell first and the value last.
    EXPECT_EQ(map->getJumpNode()->getJump(2, 3), 9);
    EXPECT_EQ(map->getJumpNode()->getMapWidth(), 512);
    EXPECT_TRUE(map->getShelterGrid()->isSet(3, 2, 0));
    EXPECT_EQ(map->getBackgroundLayer()->getMapWidth(), 640);
    // The fourth word names no file and need not exist; it is kept as text.
    EXPECT_EQ(map->getConfigTokens()[3], "unused");
    EXPECT_EQ(map->getAllJumps(), (std::vector<std::tuple<int, int, int>>{{2, 3, 9}}));
    EXPECT_EQ(map->getMapSize(), Size(512, 512));
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
}

TEST_F(MapNodeTest, TheFirstMissingPartFailsWithItsLine) {
    writeMap(tileLayer(2, 2));
    // Before the part's line, one names the description's word that led to no file.
    const struct { std::string description, mistake, line; } cases[] = {
        {" front.lyr block.blk jump.jmp u shelter.blk i",
         "test.map, word 1: found a separator at the start, expected the picture layer's file name",
         "loadConfig scene layer"},
        {"front.lyr nothing.blk jump.jmp u shelter.blk i",
         "test.map, word 2: found no file " + root() + "nothing.blk, expected the block grid's file",
         "loadConfig ab00 block"},
        {"front.lyr block.blk nothing.jmp u shelter.blk i",
         "test.map, word 3: found no file " + root() + "nothing.jmp, expected the jump points' file",
         "loadConfig ab00 jump"},
        {"front.lyr block.blk jump.jmp", "test.map, words: found 3, expected 5 to 7",
         "loadConfig ab00 shelter"},  // missing tokens are empty
    };
    for (const auto& c : cases) {
        // A new capture for each description keeps the count of two lines free of the reports from
        // earlier cases.
        testing::CapturedErrors lines;
        write("test.map", c.description);
        EXPECT_FALSE(CCSwMap::create()->loadConfig("scene", "test.map")) << c.description;
        EXPECT_EQ(lines.lines().size(), 2u) << lines.joined();
        EXPECT_TRUE(lines.contains(root() + c.mistake)) << lines.joined();
        EXPECT_TRUE(lines.contains(c.line)) << lines.joined();
    }
    testing::CapturedErrors lines;
    // A description that cannot be read fails without any line, unlike a missing part.
    EXPECT_FALSE(CCSwMap::create()->loadConfig("scene", "missing.map"));
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(MapNodeTest, AChangedResourceRootIsWhereTheFilesAreRead) {
    writeMap(tileLayer(1, 1));
    std::filesystem::create_directories(root() + "other");
    // The same file names hold other sizes than under the first root: two tiles instead of one and
    // a grid of 3 instead of 40. The checks below therefore tell which root was read.
    write("other/test.map", "f.lyr b.blk j.jmp u s.blk i");
    write("other/f.lyr", tileLayer(1, 2));
    write("other/b.blk", testing::gridFile(3, 3, std::vector<unsigned char>(9, 0)));
    write("other/j.jmp", "0");
    write("other/s.blk", testing::gridFile(3, 3, std::vector<unsigned char>(9, 0)));
    CCSwMapSceneManager::getInstance()->setMapResPath(root() + "other/");
    CCSwMap* map = loadedMap();
    EXPECT_EQ(map->getFrontLayer()->getTileCount(), 2u);
    EXPECT_EQ(map->getBlockGrid()->getWidth(), 3);
    // The image folder stays where it was; the resource path moves the map's own files alone.
    EXPECT_EQ(CCSwMapSceneManager::getInstance()->getMapImgPath(), root() + "imgs/");
}

TEST_F(MapNodeTest, AnEmptyBlockGridForAMapWithoutDescription) {
    CCSwMap* map = CCSwMap::create();
    ASSERT_TRUE(map->initBlockData(30, 20));
    EXPECT_EQ(map->getBlockGrid()->getHeight(), 20);
    // The picture is as big as the cells, at the map unit of 14 pixels a cell.
    EXPECT_EQ(map->getFrontLayer()->getMapWidth(), 30 * 14);
    EXPECT_EQ(map->getFrontLayer()->getMapHeight(), 20 * 14);
    EXPECT_FALSE(map->initBlockData(0, 20));
    // The two spaces are not a slip: the map has no name, since no description was loaded, and the
    // line is built around that empty name.
    EXPECT_TRUE(errors.contains("loadConfig  block"));
}

TEST_F(MapNodeTest, CentringKeepsTheWindowInsideTheMap) {
    // Window 640 x 480; the front layer at scale 1; maps 2000 high. The centred position is
    // rounded as trunc(v + 0.5), so -760 becomes -759.
    const struct { int width; float x; float prepared, centred; } cases[] = {
        {150, 0, 0, 490},   {150, 150, 0, 490},  // under half the window: prepared left, centred right
        {450, 0, 0, 0},     {450, 450, 190, 190},
        {2000, 1000, -680, -679}, {2000, 1990, -1360, -1359},
    };
    for (const auto& c : cases) {
        write("size.x", std::to_string(c.width) + " 2000 0 0");
        CCSwMap* map = CCSwMap::create();
        ASSERT_TRUE(map->getFrontLayer()->loadLayerFile(root() + "size.x"));
        map->prepareView({c.x, 1000});
        EXPECT_EQ(map->getPosition(), Vec2(c.prepared, -760)) << c.width << " " << c.x;
        EXPECT_EQ(map->getCenteredPosition({c.x, 1000}), Vec2(c.centred, -759)) << c.width << " " << c.x;
    }
    // The offset is added after the position was held at the edges, so it can push the map past
    // them: -1360 + 5, and 0 + 7 in height. size.x still holds the 2000 wide map of the last case.
    CCSwMapSceneManager::getInstance()->setMapOffset({5, 7});
    CCSwMap* map = CCSwMap::create();
    ASSERT_TRUE(map->getFrontLayer()->loadLayerFile(root() + "size.x"));
    map->prepareView({1990, 0});
    EXPECT_EQ(map->getPosition(), Vec2(-1360 + 5, 7));
}

TEST_F(MapNodeTest, TheFirstLoadTakesTheTilesAroundTheWindowShiftedInsideTheMap) {
    writeMap(tileLayer(8, 8));
    CCSwMap* map = loadedMap();
    // The map is 2048 x 2048 and its position is held at the corner, so the window shows columns 5
    // to 7 and rows 0 and 1. The first load is a block of 5 x 3 tiles. It does not lose the part
    // beyond the map but is moved inwards, to columns 3 to 7 and rows 0 to 2.
    map->prepareView({1900, 1900});  // near the top right corner
    std::vector<std::string> expected;
    char name[32];
    for (int r = 0; r <= 2; ++r)
        for (int c = 3; c <= 7; ++c) expected.push_back((std::snprintf(name, sizeof name, "ab00%02d%02d.png", r, c), name));
    std::vector<std::string> names;
    // The names come sorted, and with two digits for row and column that order is row by row, the
    // order in which the expected list is built.
    for (const auto& [n, loaded] : map->getFrontTileNames()) names.push_back(n);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(map->getPosition(), Vec2(640 - 2048, 480 - 2048));
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kPrepared);
    EXPECT_EQ(CCSwMapLayerManager::getInstance()->getCurrentMap(), map);

    CCSwMapSceneManager::getInstance()->setLoadAllLayers(1);
    // With the flag set, goTo lists all 8 x 8 = 64 tiles and not the block around the window.
    map->goTo({0, 0});
    EXPECT_EQ(map->getFrontTileNames().size(), 64u);
}

TEST_F(MapNodeTest, ProgressRunsToOneAsTheFirstLoadTilesArrive) {
    writeMap(tileLayer(2, 2));
    CCSwMap* map = loadedMap();
    map->prepareView({0, 0});
    map->update(0);  // requests the four tiles (their files are missing: nothing comes back)
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kLoading);
    // The order of arrival is free. ab000100.png comes twice and counts once, so the second
    // arrival reports 0.5 again; with four tiles each new one adds 0.25.
    for (const char* name : {"ab000100.png", "ab000000.png", "ab000100.png", "ab000101.png", "ab000001.png"})
        map->onTileReady(name, nullptr);
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kLoaded);
    map->onTileReady("ab000000.png", nullptr);  // a late tile after the load: no second report
    EXPECT_EQ(progress.size(), 5u);
}

TEST_F(MapNodeTest, BackgroundTilesAroundTheSlowerWindowJoinTheFirstLoad) {
    writeMap(tileLayer(2, 2), " back.lyr");
    write("back.lyr", tileLayer(4, 4, ".png", "bg00"));
    CCSwMap* map = loadedMap();
    map->prepareView({0, 0});
    // The background's view is 0.1 of the front's: x 0, 51.2 pixels from its top.
    std::vector<std::string> expected;
    // Three rows and all four columns are expected, 12 tiles. The window's block would be five
    // columns wide, but the layer has four.
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 3; ++c) expected.push_back("bg000" + std::to_string(r) + "0" + std::to_string(c) + ".png");
    std::vector<std::string> names;
    for (const auto& [name, loaded] : map->getBackgroundTileNames()) names.push_back(name);
    EXPECT_EQ(names, expected);
    // The background's keys start at 0x8000 within the map's range, and the index is row 1 x 4
    // columns + 2 = 6.
    EXPECT_EQ(map->getTileKey("bg000102.png"), (std::uint32_t{map->getInstanceId()} << 16) + 0x8000 + 6);
    // The loop walks a copy of the list, so it does not depend on what onTileReady does to the
    // map's own one.
    for (const auto& [name, loaded] : std::map<std::string, int>(map->getFrontTileNames())) map->onTileReady(name, nullptr);
    // The fractions count the four front tiles alone. The last of them reports nothing while
    // background tiles are outstanding, and the 1 follows when the last of those arrives.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f}));  // the front alone is not the end
    for (const std::string& name : expected) map->onTileReady(name, nullptr);
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kLoaded);
}

TEST_F(MapNodeTest, TheEightSecondLimitEndsALoadWhoseTilesNeverCome) {
    writeMap(tileLayer(2, 2));
    CCSwMap* map = loadedMap();
    map->prepareView({0, 0});
    map->update(0);
    // At 7999 ms the load is still waiting and has reported nothing. One more makes 8000, which
    // ends it with a single report of 1, so a listener waiting for 1 is released even though no
    // tile came.
    now += 7999;
    map->update(0);
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kLoading);
    EXPECT_TRUE(progress.empty());
    now += 1;
    map->update(0);
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kLoaded);
    EXPECT_EQ(progress, std::vector<float>{1.0f});
}

TEST_F(MapNodeTest, NothingToLoadFinishesAtTheFirstUpdate) {
    // The layer has a size but no tiles. The end has to come from update, because no onTileReady
    // call will ever bring it.
    writeMap("512 512\n");
    CCSwMap* map = loadedMap();
    map->prepareView({0, 0});
    map->update(0);
    EXPECT_EQ(map->getLoadingState(), CCSwMap::kLoaded);
    EXPECT_EQ(progress, std::vector<float>{1.0f});
}

TEST_F(MapNodeTest, TileKeysNameTheirMapAndLayer) {
    writeMap(tileLayer(2, 2), " back.lyr");
    write("back.lyr", tileLayer(1, 3));
    CCSwMap* first = loadedMap();
    CCSwMap* second = loadedMap();
    // Ids count up by one and wrap at 16 bits, hence the cast: after 65535 the next id is 0.
    EXPECT_EQ(second->getInstanceId(), static_cast<std::uint16_t>(first->getInstanceId() + 1));
    const std::uint32_t base = std::uint32_t{first->getInstanceId()} << 16;
    // The upper 16 bits of a key are the map's id and the lower ones the tile: row 1 x 2 columns +
    // 1 = 3 in the front layer.
    EXPECT_EQ(first->getTileKey("ab000101.png"), base + 3);
    int layer = -1;
    EXPECT_EQ(first->getTileNameForKey(base + 3, &layer), "ab000101.png");
    EXPECT_EQ(layer, CCSwMap::kFrontLayer);
    // Both layers have names starting with ab00, so a name alone would not tell the layer. The key
    // does, through 0x8000.
    EXPECT_EQ(first->getTileNameForKey(base + 0x8000 + 2, &layer), "ab000002.png");
    EXPECT_EQ(layer, CCSwMap::kBackgroundLayer);
    // The background has tiles 0 to 2 and the front layer 0 to 3, so these keys are one past the
    // end and give an empty name. So does a valid key asked of another map.
    EXPECT_EQ(first->getTileNameForKey(base + 0x8000 + 3, &layer), "");
    EXPECT_EQ(first->getTileNameForKey(base + 4, &layer), "");
    EXPECT_EQ(second->getTileNameForKey(base + 3, &layer), "");
}

TEST_F(MapNodeTest, TheBackgroundFollowsTheMapAtItsSpeed) {
    writeMap(tileLayer(2, 2), " back.x");
    write("back.x", "640 960 0 0");
    CCSwMap* map = loadedMap();
    map->setPosition(0, 0);
    map->setPosition(100, 0);
    // The background is positioned relative to the map, so the two positions are added to get its
    // place in the window: the map moved by 100 and the background by 100 x 0.1 = 10.
    const Vec2 absolute = map->getPosition() + map->getBackgroundLayer()->getPosition();
    EXPECT_FLOAT_EQ(absolute.x, 10.0f);
    EXPECT_FLOAT_EQ(map->getBackgroundPosition().x, 10.0f);
}

TEST_F(MapNodeTest, AScriptNodeAddedOnAShelterCellIsMadeHalfTransparent) {
    ASSERT_TRUE(Python::startInterpreter());
    PyObject* globals = PyDict_New();
    // A class statement looks up its helper among the builtins, which a new dictionary lacks.
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* done = PyRun_String(
        "class Probe:\n"
        "    def __init__(self): self.calls = []\n"
        "    def SetOpacity(self, value): self.calls.append(value)\n"
        "on = Probe()\noff = Probe()\n",
        Py_file_input, globals, globals);
    ASSERT_NE(done, nullptr);
    Py_DECREF(done);
    writeMap(tileLayer(1, 1));
    CCSwMap* map = loadedMap();
    Node* onShelter = Node::create();
    onShelter->setPosition(3 * 14 + 2, 2 * 14 + 13);  // cell (3, 2) at map scale 1
    // Position and script object are set before addChild, because the shelter check runs when the
    // node is added. PyDict_GetItemString returns a borrowed reference, so there is nothing to
    // release here.
    onShelter->setPyObject(PyDict_GetItemString(globals, "on"));
    Node* elsewhere = Node::create();
    // x = 57 and y = 29 fall into cell (4, 2), the free neighbour of the shelter cell.
    elsewhere->setPosition(4 * 14 + 1, 2 * 14 + 1);
    elsewhere->setPyObject(PyDict_GetItemString(globals, "off"));
    map->addChild(onShelter);
    // This node is added with a draw order, the other without, so both forms of addChild are used.
    map->addChild(elsewhere, 3);
    PyObject* calls = PyRun_String("(on.calls, off.calls)", Py_eval_input, globals, globals);
    ASSERT_NE(calls, nullptr);
    PyObject* text = PyObject_Str(calls);
    // One call with 128, about half of 255, reached the node on the shelter, and none the other.
    EXPECT_STREQ(PyUnicode_AsUTF8(text), "([128], [])");
    Py_DECREF(text);
    Py_DECREF(calls);
    // The nodes let go of their script objects before the dictionary is released and the
    // interpreter stopped; otherwise they would keep pointers into an interpreter that is gone.
    onShelter->setPyObject(nullptr);
    elsewhere->setPyObject(nullptr);
    Py_DECREF(globals);
    Python::stopInterpreter();
}

}  // namespace
}  // namespace engine
