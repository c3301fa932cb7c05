// A game's hand-written map files with the mistakes authors make, through the real program: each
// map answers EnterScene, GetBlock and GetJump as it did, and the output holds one line naming the
// file, the field and what was found against what was expected, once per load.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Little-endian width and height, then dataWidth x dataHeight cells: a ridge up column 30
// (rows 0..49) of a grid as wide as the data.
std::string valeGrid(int width, int height, int dataWidth, int dataHeight) {
    std::string bytes = {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8)};
    for (int row = 0; row < dataHeight; ++row)
        for (int column = 0; column < dataWidth; ++column) bytes += char(column == 30 && row < 50 ? 1 : 0);
    return bytes;
}

// The picture layer: 1536 x 768 pixels in 3 x 6 tiles, row 0 at the top; one tile's record may
// be replaced.
std::string valeLayer(const std::string& tile = "", const std::string& record = "") {
    std::string text = "1536 768\n";
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column) {
            char name[32];
            std::snprintf(name, sizeof name, "vale%02d%02d.png", row, column);
            text += name == tile ? record + "\n"
                                 : std::to_string(128 + 256 * column) + " " + std::to_string(640 - 256 * row) +
                                       " 0 " + name + "\n";
        }
    return text;
}

// The map "vale" as the guide writes one: the grid (110 x 55 cells) serves as the shelter grid
// too, and the one jump point answers 5 at (20, 10).
std::map<std::string, std::string> valeFiles() {
    return {{"vale.map", "vale.lyr vale.blk vale.jmp - vale.blk\n"},
            {"vale.lyr", valeLayer()},
            {"vale.blk", valeGrid(110, 55, 110, 55)},
            {"vale.jmp", "1\n5 20 10\n"}};
}

// Enters the map round a hero in cell (5, 5) and tells what the map answers; after 20 frames
// shows the map's right end (where tile vale0005.png is, outside the first view) for 80 more.
// Then leaves, enters again and does the same: every load reports its mistakes anew.
const char* const kValeGame = R"(
import C_object as C
import C_map
keep = []
frames = 0
manager = C_map.CMapSceneManager.GetInstance()
def enter():
    scene, hero = C.CScene(), C.CNode()
    keep.extend([scene, hero])
    hero.SetPos(5 * 21 + 10, 5 * 21 + 10)
    event('entered %d' % manager.EnterScene(scene, 'vale', hero))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    vale = manager.GetCurrentMap()
    if vale is None:
        event('no map')
        return
    event('blocks %d %d %d %d %d' % (vale.GetBlock(30, 5), vale.GetBlock(5, 5), vale.GetBlock(100, 40),
                                     vale.GetBlock(200, 900), vale.GetBlock(30, 57)))
    event('jumps %d %d' % (vale.GetJump(20, 10), vale.GetJump(200, 900)))
def Start():
    enter()
def Loop(seconds):
    global frames
    frames += 1
    vale = manager.GetCurrentMap()
    if frames % 100 == 20 and vale is not None:
        vale.SetPos(-1344, -512)
    if frames == 100:
        manager.LeaveScene()
        enter()
    return 1 if frames == 200 else 0
)";

const std::vector<std::string> kGoodAnswers = {"entered 1", "blocks 1 0 0 -1 -1", "jumps 5 -1"};
const std::vector<std::string> kNoMap = {"entered 0", "no map"};

std::string missingImage(const std::string& name) {
    return "ERROR_RES: [map/imgs/" + name +
           "] [Loading] addImageAsync texture file not exist! CCTextureCache engine::TextureCache::addImageAsync";
}

struct Case {
    const char* mistake;
    std::map<std::string, std::string> changed;  // files under Resources/map, an empty text removes one
    std::vector<std::string> lines;              // the lines naming the map's files, of one load
    std::vector<std::string> answers;            // of one load
};

const Case kCases[] = {
    {"the good map", {}, {}, kGoodAnswers},
    // The grid is read twice, as block and as shelter grid: the line comes once.
    {"a grid header of 40 x 30 cells over data of 110 x 55",
     {{"vale.blk", valeGrid(40, 30, 110, 55)}},
     {"map/vale.blk, cells: found 6050 bytes after the first four, expected 40 x 30 = 1200 (the header's width x "
      "height)"},
     {"entered 1", "blocks 0 0 -1 -1 -1", "jumps 5 -1"}},
    // The rows the file lacks are free: cell (30, 57) of the ridge's column.
    {"a grid header of more rows than the data holds",
     {{"vale.blk", valeGrid(110, 60, 110, 55)}},
     {"map/vale.blk, cells: found 6050 bytes after the first four, expected 110 x 60 = 6600 (the header's width x "
      "height)"},
     {"entered 1", "blocks 1 0 0 -1 0", "jumps 5 -1"}},
    {"a missing grid",
     {{"vale.blk", ""}},
     {"map/vale.map, word 2: found no file map/vale.blk, expected the block grid's file", "loadConfig vale block"},
     kNoMap},
    {"a description of four words",
     {{"vale.map", "vale.lyr vale.blk vale.jmp -\n"}},
     {"map/vale.map, words: found 4, expected 5 to 7 (picture layer, block grid, jump points, a skipped word, "
      "shelter grid, then optionally a skipped word and a background layer)",
      "loadConfig vale shelter"},
     kNoMap},
    {"a jump file that announces 3 points and lists 1",
     {{"vale.jmp", "3\n5 20 10\n"}},
     {"map/vale.jmp, points: found 1 (3 numbers after the count), expected 3 (the count, then value, column and "
      "row of each)"},
     kGoodAnswers},
    {"a jump point outside the map",
     {{"vale.jmp", "1\n5 200 900\n"}},
     {"map/vale.jmp, point 1: found column 200, row 900, expected column 0..109, row 0..54 (the picture's 110 x "
      "55 cells)"},
     {"entered 1", "blocks 1 0 0 -1 -1", "jumps -1 5"}},
    {"a tile placed far outside the picture",
     {{"vale.lyr", valeLayer("vale0203.png", "5000 5000 0 vale0203.png")}},
     {"map/vale.lyr, line 17, tile vale0203.png: found its centre at (5000, 5000), expected a centre inside the "
      "picture's 1536 x 768 pixels"},
     kGoodAnswers},
    // The layer's first line is its size; the tile of row 0, column 1 is on line 3.
    {"a tile line with a word that is not a number",
     {{"vale.lyr", valeLayer("vale0001.png", "384 x 0 vale0001.png")}},
     {"map/vale.lyr, line 3, tile vale0001.png: found 'x' for its y, expected a whole number (read as 0)"},
     kGoodAnswers},
    // Only its own line is named: the tiles after it are read as written.
    {"a tile line missing its draw order",
     {{"vale.lyr", valeLayer("vale0001.png", "384 640 vale0001.png")}},
     {"map/vale.lyr, line 3: found 3 words, expected 4 (a tile's x, y, draw order and image name); the line is not "
      "read"},
     kGoodAnswers},
    {"a tile line with a word too many",
     {{"vale.lyr", valeLayer("vale0102.png", "640 384 0 vale0102.png 1")}},
     {"map/vale.lyr, line 10: found 5 words, expected 4 or 8 (4 a tile: x, y, draw order, image name); the last 1 "
      "is not read"},
     kGoodAnswers},
    // The texture cache's line, as the engine printed it before at every frame the tile was in view.
    {"a missing tile image, in view for 80 frames", {{"imgs/vale0005.png", ""}}, {missingImage("vale0005.png")},
     kGoodAnswers},
    {"a missing tile image in the first view", {{"imgs/vale0000.png", ""}}, {missingImage("vale0000.png")},
     kGoodAnswers},
};

// Each line of the output that names the map or one of its files, in order.
std::vector<std::string> mapLines(const std::string& output) {
    std::vector<std::string> lines;
    for (const std::string& line : linesContaining(output, ""))
        if (line.find("map/") != std::string::npos || line.find("loadConfig vale") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// The lines of two loads. A map file's own line ends ", py stack:": the stack of the script's
// call that read it follows.
std::vector<std::string> twice(std::vector<std::string> lines) {
    for (std::string& line : lines)
        if (line.rfind("map/", 0) == 0) line += ", py stack:";
    const std::size_t once = lines.size();
    for (std::size_t i = 0; i < once; ++i) lines.push_back(lines[i]);
    return lines;
}

TEST(MapFilesEndToEnd, EachMistakeInAMapsFilesIsNamedOncePerLoadAndTheMapAnswersAsBefore) {
    const fs::path block = fs::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mistake);
        GameRoot root;
        const fs::path map = fs::path(root.path()) / "Resources" / "map";
        fs::create_directories(map / "imgs");
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 6; ++column) {
                char name[32];
                std::snprintf(name, sizeof name, "vale%02d%02d.png", row, column);
                fs::copy_file(block, map / "imgs" / name);
            }
        std::map<std::string, std::string> files = valeFiles();
        for (const auto& [name, text] : c.changed) files[name] = text;
        for (const auto& [name, text] : files) {
            if (text.empty())
                fs::remove(map / name);
            else
                std::ofstream(map / name, std::ios::binary) << text;
        }
        root.writeGame(kValeGame);
        const RunResult result = runToCleanEnd(root);
        EXPECT_EQ(root.events(), twice(c.answers));
        EXPECT_EQ(mapLines(result.output), twice(c.lines)) << result.output;
        std::size_t stacked = 0;
        for (const std::string& line : twice(c.lines)) stacked += line.rfind("map/", 0) == 0 ? 1 : 0;
        EXPECT_EQ(linesContaining(result.output, ": Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line ")
                      .size(),
                  stacked)
            << result.output;
    }
}

}  // namespace
}  // namespace apptest
