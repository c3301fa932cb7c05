// Map descriptions, grid files and jump files as they load, and the grid edits scripts make.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "tests/tilemap/MapTestSupport.h"
#include "tilemap/CCSwMapBlock.h"
#include "tilemap/CCSwMapJump.h"
#include "tilemap/CCSwMapSceneManager.h"
#include "tilemap/MapTokens.h"

namespace engine {
namespace {

using Tokens = std::array<std::string, 6>;

// Writes small description, grid and jump files byte by byte, loads them and compares what the
// objects then answer. Two rules run through the grid and jump tests: a load that succeeds
// replaces what the object held, and one that fails leaves it untouched. Grids are addressed by
// column, row and grid index, with 0 for the main grid and extra grids counted from 1. The last
// test needs no files and checks the conversion between client pixels and server cells.
class MapFilesTest : public testing::MapTest {};

// Words 1 to 5 fill slots 0 to 4, word 6 is skipped and word 7 fills slot 5. In the first case the
// empty word before the leading space counts as word 1, so e is word 6 and f lands in the last
// slot.
TEST_F(MapFilesTest, DescriptionTokensByPosition) {
    // A run of separators counts as one, and CR, LF and zero bytes separate like spaces. The
    // length 17 in the third case takes in the zero byte that ends the literal, since its own text
    // is 16 bytes.
    const struct {
        std::string text;
        Tokens expected;
    } cases[] = {
        {" a b c d e f g", {"", "a", "b", "c", "d", "f"}},  // a leading separator: token 1 empty
        {"l.txt b.blk j.jmp x s.blk y", {"l.txt", "b.blk", "j.jmp", "x", "s.blk", ""}},
        {std::string("l\r\nb\nj\0x  s y bg", 17), {"l", "b", "j", "x", "s", "bg"}},
        {"l b j x s y bg extra", {"l", "b", "j", "x", "s", "bg"}},
        {"l b j", {"l", "b", "j", "", "", ""}},  // missing tokens are empty
        {"l b j x s y   \n", {"l", "b", "j", "x", "s", ""}},
    };
    for (const auto& c : cases) {
        Tokens tokens;
        EXPECT_TRUE(splitConfigTokens(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size(), tokens));
        EXPECT_EQ(tokens, c.expected) << c.text;
    }
    Tokens tokens;
    // No data at all is the one input here that is refused; too few words still return true with
    // empty slots.
    EXPECT_FALSE(splitConfigTokens(nullptr, 0, tokens));
}

TEST_F(MapFilesTest, FormOneGridReadsRowByRowAndSignedBytesDecideBlocks) {
    // 3 x 2: row 0 = 0 1 200, row 1 = 127 128 5.
    const std::string path = write("g.blk", testing::gridFile(3, 2, {0, 1, 200, 127, 128, 5}));
    CCSwMapBlock* block = CCSwMapBlock::create();
    ASSERT_TRUE(block->loadFile(path, 14, 15));
    EXPECT_EQ(block->getWidth(), 3);
    EXPECT_EQ(block->getHeight(), 2);
    EXPECT_EQ(block->getCellWidth(), 14);
    EXPECT_EQ(block->getCellHeight(), 15);
    // Cells are read as signed bytes, and a cell is set when its value is above zero: 200 reads as
    // 200 - 256 = -56 and is free, 127 is blocked. Outside the grid the value is -1, the same as a
    // stored 255 would give.
    const struct { int column, row; bool set; int value; } cells[] = {
        {0, 0, false, 0}, {1, 0, true, 1}, {2, 0, false, -56}, {0, 1, true, 127}, {1, 1, false, -128},
        {2, 1, true, 5}, {3, 0, false, -1}, {0, 2, false, -1}, {-1, 0, false, -1}};
    for (const auto& c : cells) {
        EXPECT_EQ(block->isSet(c.column, c.row, 0), c.set) << c.column << "," << c.row;
        EXPECT_EQ(block->getValue(c.column, c.row, 0), c.value) << c.column << "," << c.row;
        // A cell outside the grid is not set, yet it is not walkable either, so isSet alone cannot
        // tell whether a cell may be entered.
        EXPECT_EQ(block->isWalkable(c.column, c.row), !c.set && block->contains(c.column, c.row));
    }
}

TEST_F(MapFilesTest, GridEditsCountInTheByteAndSaturateAtTheTopOfTheSetRange) {
    CCSwMapBlock* block = CCSwMapBlock::create();
    const std::vector<unsigned char> start = {127, 0, 255, 128, 200, 1};
    ASSERT_TRUE(block->initWithData(start.data(), 6, 1, 14, 14));
    for (int column = 0; column < 6; ++column) block->addValue(column, 0, 0);
    // Adding stops at 127, because one more would turn the byte into -128 and free a blocked cell.
    // The other values count up as signed bytes: 255 is -1 and becomes 0, 200 is -56 and becomes
    // -55.
    const int afterAdd[] = {127, 1, 0, -127, -55, 2};
    for (int column = 0; column < 6; ++column) EXPECT_EQ(block->getValue(column, 0, 0), afterAdd[column]);
    EXPECT_TRUE(block->isSet(0, 0, 0));  // 127 + 1 stays blocked

    // The start values are loaded again, so that the removals do not work on the results of the
    // additions.
    ASSERT_TRUE(block->initWithData(start.data(), 6, 1, 14, 14));
    for (int column = 0; column < 6; ++column) block->removeValue(column, 0, 0);
    // A removal whose result reads as negative leaves 0: 0 would give -1, and 200 would give 199,
    // which is -57. The byte 128 gives 127, which is positive and stays, so this free cell becomes
    // a blocked one.
    const int afterRemove[] = {126, 0, 0, 127, 0, 0};
    for (int column = 0; column < 6; ++column) EXPECT_EQ(block->getValue(column, 0, 0), afterRemove[column]);

    block->addValue(6, 0, 0);  // outside: nothing
    block->clearCurrentGrid();
    for (int column = 0; column < 6; ++column) EXPECT_EQ(block->getValue(column, 0, 0), 0);
}

TEST_F(MapFilesTest, ExtraGridsAnswerByIndexAndOutOfRangeIndexesAnswerNothing) {
    CCSwMapBlock* block = CCSwMapBlock::create();
    EXPECT_FALSE(block->addExtraGrid(write("e0.blk", testing::gridFile(2, 1, {1, 1}))));  // no main grid
    ASSERT_TRUE(block->loadFile(write("m.blk", testing::gridFile(2, 1, {0, 0})), 14, 14));
    // The extra file's own header is not read: 9 x 9 here, read as 2 x 1.
    ASSERT_TRUE(block->addExtraGrid(write("e1.blk", testing::gridFile(9, 9, {1, 0}))));
    ASSERT_TRUE(block->addExtraGrid(write("e2.blk", testing::gridFile(9, 9, {0, 7}))));
    EXPECT_FALSE(block->addExtraGrid(root() + "missing.blk"));
    // The refused first grid and the missing file take no index, so e1.blk is grid 1 and e2.blk
    // grid 2.
    EXPECT_EQ(block->getExtraGridCount(), 2u);
    EXPECT_TRUE(block->isSet(0, 0, 1));
    EXPECT_FALSE(block->isSet(1, 0, 1));
    EXPECT_EQ(block->getValue(1, 0, 2), 7);
    // Index 3 is one past the last extra grid. The answer is the same as for a cell outside the
    // grid: not set, value -1.
    for (int index : {3, -1}) {
        EXPECT_FALSE(block->isSet(0, 0, index));
        EXPECT_EQ(block->getValue(0, 0, index), -1);
    }
    // isWalkable takes no index and asks the current grid. In grid 2 the cell (1, 0) holds 7 and
    // is blocked, while it is free in the main grid.
    block->setCurrentGrid(2);
    EXPECT_FALSE(block->isWalkable(1, 0));
    EXPECT_TRUE(block->isWalkable(0, 0));
    // The edit goes to the grid named by the index alone; the same cell of the main grid keeps its
    // 0.
    block->addValue(0, 0, 2);
    EXPECT_EQ(block->getValue(0, 0, 2), 1);
    EXPECT_EQ(block->getValue(0, 0, 0), 0);
    // A new main grid drops the extras and selects the main grid again.
    ASSERT_TRUE(block->loadFile(root() + "m.blk", 14, 14));
    EXPECT_EQ(block->getExtraGridCount(), 0u);
    EXPECT_EQ(block->getCurrentGrid(), 0);
}

TEST_F(MapFilesTest, HeadersCutShortScrambledAndMissingGridFilesFailAndLeaveTheGridAsItWas) {
    CCSwMapBlock* block = CCSwMapBlock::create();
    ASSERT_TRUE(block->loadFile(write("good.blk", testing::gridFile(2, 2, {1, 0, 0, 1})), 14, 14));
    const std::string full = testing::gridFile(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // The header takes four bytes, so lengths 1 to 3 end inside it. From four bytes on a file
    // loads, with the cells it lacks free.
    for (std::size_t length = 1; length < 4; ++length)
        EXPECT_FALSE(block->loadFile(write("cut.blk", full.substr(0, length)), 7, 7)) << length;
    EXPECT_FALSE(block->loadFile(root() + "missing.blk", 7, 7));
    // A header of 65535 x 65535 cells over one cell byte is not filled with 4 GB of free cells.
    EXPECT_FALSE(block->loadFile(write("huge.blk", std::string("\xFF\xFF\xFF\xFF\x01", 5)), 7, 7));
    // This count has to be read before the scrambled file is loaded: the failures so far add no
    // ERROR_RES line, and the scrambled form adds exactly one.
    EXPECT_EQ(errors.count("ERROR_RES"), 0);
    // A zero first value marks the scrambled form, even when the rest looks like form 1.
    const std::string scrambled = write("form2.blk", std::string("\0\0\0\2\0\2\0\1\1\1\1", 11));
    EXPECT_FALSE(block->loadFile(scrambled, 7, 7));
    EXPECT_EQ(errors.count("ERROR_RES"), 1);
    EXPECT_TRUE(errors.contains(scrambled));
    // The failed loads were given a cell size of 7 and other dimensions. Width 2, cell width 14
    // and both blocked corners show that nothing of them reached the block.
    EXPECT_EQ(block->getWidth(), 2);
    EXPECT_EQ(block->getCellWidth(), 14);
    EXPECT_TRUE(block->isSet(0, 0, 0));
    EXPECT_TRUE(block->isSet(1, 1, 0));
}

// A grid file that holds fewer cells than its header (or the block grid, for an extra grid)
// says loads them, the ones it lacks free, with one line naming the file and both counts.
TEST_F(MapFilesTest, GridFilesShortOfCellsLoadWithTheMissingCellsFree) {
    CCSwMapBlock* block = CCSwMapBlock::create();
    const std::string full = testing::gridFile(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    for (std::size_t held = 0; held < 9; ++held) {
        SCOPED_TRACE(held);
        // The file keeps its four header bytes and the first held cells. With held = 4 the cells
        // (0,0), (1,0), (2,0) and (0,1) are 1 and the other five 0.
        const std::string path = write("cut.blk", full.substr(0, 4 + held));
        // Clearing in each round lets the exact comparison below see the line of this load alone.
        errors.clear();
        ASSERT_TRUE(block->loadFile(path, 7, 7));
        EXPECT_EQ(block->getWidth(), 3);
        EXPECT_EQ(block->getHeight(), 3);
        EXPECT_EQ(block->getCellWidth(), 7);
        for (std::size_t cell = 0; cell < 9; ++cell)
            EXPECT_EQ(block->getValue(static_cast<int>(cell % 3), static_cast<int>(cell / 3), 0), cell < held ? 1 : 0);
        EXPECT_EQ(errors.lines(), (std::vector<std::string>{path + ", cells: found " + std::to_string(held) +
                                                            " bytes after the first four, expected 3 x 3 = 9 (the "
                                                            "header's width x height)\n"}));
    }
    errors.clear();
    // The main grid is still the 3 x 3 one of the last round, so the extra file is measured
    // against 9 cells and not against the 81 of its own header. Its bytes 0 7 7 fill the first row
    // and the rest is free.
    const std::string extra = write("extra.blk", testing::gridFile(9, 9, {0, 7, 7}));
    ASSERT_TRUE(block->addExtraGrid(extra));
    EXPECT_EQ(block->getExtraGridCount(), 1u);
    for (std::size_t cell = 0; cell < 9; ++cell)
        EXPECT_EQ(block->getValue(static_cast<int>(cell % 3), static_cast<int>(cell / 3), 1), cell == 1 || cell == 2 ? 7 : 0);
    EXPECT_EQ(errors.lines(), (std::vector<std::string>{extra + ", cells: found 3 bytes after the first four, "
                                                                "expected 3 x 3 = 9 (the block grid's width x height)\n"}));
}

TEST_F(MapFilesTest, GridCellsAndNeighbourMasks) {
    // Each string is a row from row 0 down and # marks a blocked cell: here (1,1), (0,2) and
    // (1,2).
    CCSwMapBlock* block = testing::blockFromRows({"...", ".#.", "##."});
    int column = -1, row = -1;
    // Cells are 21 wide here, the unit of 14 times the map scale: x = 62.9 is still column 2, y =
    // 21 is already row 1, and x = 63 below is past the third column.
    EXPECT_TRUE(block->positionToCell({21.0f * 2 + 20.9f, 21.0f}, column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(block->positionToCell({63.0f, 1.0f}, column, row));
    // (1,1): free neighbours all but (0,2) and (1,2).
    EXPECT_EQ(block->getFreeNeighbourMask(1, 1), 1 | 2 | 16 | 32 | 64 | 128);
    // The cell (0,2) has one free neighbour inside the grid, (0,1), so bit 128 stands for the cell
    // in the same column one row before. Neighbours outside the grid get no bit.
    EXPECT_EQ(block->getFreeNeighbourMask(0, 2), 128);
}

TEST_F(MapFilesTest, JumpFilesUseWholeTripletsAndALaterTripletUpdatesItsCell) {
    CCSwMapJump* jump = CCSwMapJump::create();
    // The first number announces two triplets but the file holds one, which is used: value 5 at
    // column 3, row 4. The point stands at 3 x 14 = 42 and 4 x 14 = 56.
    ASSERT_TRUE(jump->loadFile(write("a.jmp", "2 5 3 4"), 512, 256, 14, 14));
    ASSERT_EQ(jump->getPoints().size(), 1u);
    EXPECT_EQ(jump->getJump(3, 4), 5);
    EXPECT_EQ(jump->getJump(5, 3), -1);
    const CCSwMapJump::SMapJump* point = jump->getPoints().begin()->second;
    EXPECT_EQ(point->getPosition(), Vec2(42, 56));
    EXPECT_FALSE(point->isVisible());
    EXPECT_EQ(point->getParent(), jump);
    EXPECT_EQ(jump->getMapWidth(), 512);

    // Both triplets for (2, 2) go to one point, which ends with 9 and is marked as changed. 2x is
    // read as 2, the zero byte separates words, and a column of -1 is accepted. The length 16
    // keeps that zero byte in the string.
    ASSERT_TRUE(jump->loadFile(write("b.jmp", std::string("3\r\n1 2 2\n9 2 2x\0", 16) + "7 -1 +4 junk"), 1, 1, 10, 10));
    // Three triplets give two points, and the point of a.jmp at (3, 4) is no longer among them.
    ASSERT_EQ(jump->getPoints().size(), 2u);
    EXPECT_EQ(jump->getJump(2, 2), 9);
    EXPECT_EQ(jump->getPoints().at({2, 2})->changed, 1);
    EXPECT_EQ(jump->getJump(-1, 4), 7);
    EXPECT_EQ(jump->getChildrenCount(), 2u);

    // A count of zero, below zero or without digits is no failure: the load succeeds, ignores the
    // numbers that follow and leaves no points.
    for (const char* count : {"0 1 2 3", "-4 1 2 3", "x 1 2 3"}) {
        ASSERT_TRUE(jump->loadFile(write("c.jmp", count), 1, 1, 10, 10));
        EXPECT_TRUE(jump->getPoints().empty()) << count;
    }
}

TEST_F(MapFilesTest, AOneByteJumpFileLoadsAndDropsThePreviousPoints) {
    CCSwMapJump* jump = CCSwMapJump::create();
    ASSERT_TRUE(jump->loadFile(write("a.jmp", "1 1 1 1"), 1, 1, 14, 14));
    ASSERT_TRUE(jump->loadFile(write("one.jmp", "7"), 1, 1, 14, 14));
    EXPECT_TRUE(jump->getPoints().empty());
    EXPECT_EQ(jump->getChildrenCount(), 0u);
    // The point is loaded afresh here, since the one-byte file had emptied the node and the failed
    // load needs something to preserve.
    ASSERT_TRUE(jump->loadFile(root() + "a.jmp", 1, 1, 14, 14));
    EXPECT_FALSE(jump->loadFile(root() + "missing.jmp", 1, 1, 14, 14));
    EXPECT_EQ(jump->getJump(1, 1), 1);  // unchanged by the failed load
}

TEST_F(MapFilesTest, ClientAndServerPositionsConvertThroughMapScaleAndUnit) {
    const CCSwMapSceneManager* settings = CCSwMapSceneManager::getInstance();
    int a, b;
    settings->clientToServer(100, 50, a, b);
    // With cells of 21 pixels, 100 / 21 = 4.76 and 50 / 21 = 2.38 are cut to 4 and 2.
    EXPECT_EQ(std::pair(a, b), std::pair(4, 2));
    settings->serverToClient(4, 2, a, b);
    // The way back aims at the middle of the cell: 4 x 21 + 10.5 = 94.5 is cut to 94, so 100 does
    // not come back as 100.
    EXPECT_EQ(std::pair(a, b), std::pair(94, 52));
    settings->serverToClient(-1, 0, a, b);
    // For a negative cell the half cell counts away from zero: -21 - 10.5 = -31.5, cut to -31.
    EXPECT_EQ(std::pair(a, b), std::pair(-31, 10));
    EXPECT_FLOAT_EQ(settings->getCellSize(), 21.0f);
}

}  // namespace
}  // namespace engine
