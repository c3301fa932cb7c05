// Animation-set files up to their first block: the reader and splitter, the version window,
// the header lines, root lines, the end of the header and the file cache.
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "animset/AnimFileCache.h"
#include "animsetnode/AnimSet.h"
#include "animsetnode/OneAnim.h"
#include "animset/AnimSetText.h"
#include "engine/base/Director.h"
#include "tests/platform/TempFolder.h"

namespace engine::extension {
namespace {

// Checks the line reader, splitter, version comparison and word conversions on plain strings, then
// loads whole set files. The string tests move a cursor through one text, so the order of their
// reads matters. The file tests write a text into a temporary folder and load it into a new set,
// then look at the set and at the load result. Loads go through a file cache shared by the whole
// process, so a test that rewrites a path has to empty the cache first.
TEST(AnimSetText, ReadLineSplitsKeyAndValueAndStopsAtEmptyLines) {
    const std::string text = "Name two words\r\nsolo\n\nlast";
    std::size_t at = 0;
    std::string line, key = "k", value = "v";
    ASSERT_TRUE(readLine(text, at, line, key, value));
    EXPECT_EQ(key, "Name");
    EXPECT_EQ(value, "two words");  // one trailing CR dropped
    ASSERT_TRUE(readLine(text, at, line, key, value));
    EXPECT_EQ(key, "solo");
    EXPECT_EQ(value, "");
    EXPECT_FALSE(readLine(text, at, line, key, value));  // the empty line: passed, key kept
    EXPECT_EQ(key, "solo");
    // The cursor has passed the empty line although the read returned false, so false alone does
    // not mean that the text is used up.
    EXPECT_EQ(at, text.find("last"));
    // Text without a closing line feed is not a line: the read fails and the cursor stays, so a
    // loop that waits for it to move would not end.
    EXPECT_FALSE(readLine(text, at, line, key, value));  // no line feed follows
    EXPECT_EQ(at, text.find("last"));
}

TEST(AnimSetText, SplitAndCompareFollowTheirTables) {
    struct Split {
        std::string text;
        std::vector<std::string> parts;
    };
    // A doubled separator inside the text gives an empty piece, a single one at the end gives
    // none: "a  b" makes three pieces, "a b " two.
    for (const Split& c : {Split{"a  b", {"a", "", "b"}}, Split{"a b ", {"a", "b"}}, Split{"", {}}}) {
        // The old entry shows that splitting replaces the content of the vector instead of
        // appending; an empty text has to clear it too.
        std::vector<std::string> parts{"old"};
        splitString(c.text, ' ', parts);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    struct Compare {
        const char* a;
        const char* b;
        int result;
    };
    // A version that extends another is the greater one. The load window rests on this: 0.4.1 and
    // 0.41 both compare above 0.4.
    for (const Compare& c : {Compare{"0.2", "0.2.1", -1}, Compare{"0.2.1", "0.2", 1}, Compare{"0", "0.2", -1},
                             Compare{"0.4", "0.4", 0}, Compare{"0.41", "0.4", 1}, Compare{"1.0", "0.4", 1}})
        EXPECT_EQ(compareVersion(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST(AnimSetText, ReadLineValueAnswersAndMovesAsReadLineDoes) {
    const std::string text = "Name two words\r\nsolo\n\n\r\nRect 1 2\nlast";
    std::size_t atLine = 0, atValue = 0;
    std::string line, key, value;
    // One entry for each line in turn: the name, "solo", the empty line, the line with only a CR,
    // the Rect line and "last". The lone CR is dropped, so that line counts as empty as well.
    const std::vector<std::string> values = {"two words", "", "-", "-", "1 2", "-"};  // "-": no line read
    for (const std::string& expected : values) {
        std::string_view view = "kept";
        const bool read = readLine(text, atLine, line, key, value);
        // Both readers walk the same text with cursors of their own, so a difference in result,
        // value or movement shows at the line that causes it.
        EXPECT_EQ(readLineValue(text, atValue, view), read) << expected;
        EXPECT_EQ(atValue, atLine) << expected;
        EXPECT_EQ(read ? std::string(view) : "-", expected);
        EXPECT_EQ(read ? value : "-", expected);
    }
    std::size_t at = text.find("solo");
    // readValue gives the same empty string for a key without a value and for an empty line, so
    // its result does not tell the two apart.
    EXPECT_EQ(readValue(text, at), "");
    EXPECT_EQ(readValue(text, at), "");  // the empty line
    EXPECT_EQ(at, text.find("\r\nRect"));
}

TEST(AnimSetText, PiecesAreTheSplitStringPiecesWithoutCopies) {
    struct Case {
        std::string text;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"a  b", {"a", "", "b"}},
        {"a b ", {"a", "b"}},
        {"", {}},
        {" ", {""}},
        // More pieces than are held in place.
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
    };
    for (const Case& c : cases) {
        const TextPieces pieces(c.text, ' ');
        ASSERT_EQ(pieces.size(), c.parts.size()) << c.text;
        EXPECT_EQ(pieces.empty(), c.parts.empty()) << c.text;
        EXPECT_EQ(pieces.strings(), c.parts) << c.text;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i], c.parts[i]) << c.text << " piece " << i;
            // A piece has to point into the source text, whose end is allowed because an empty
            // piece may lie there. The text must therefore outlive its pieces.
            EXPECT_TRUE(pieces[i].data() >= c.text.data() && pieces[i].data() <= c.text.data() + c.text.size());
        }
    }
}

TEST(AnimSetText, WordConversionsReadOnlyTheWord) {
    // Each word is followed by more digits in the text: a conversion that ran past the word
    // would read them.
    const std::string text = "0x10 5 1e2 5 -3.5 5 +4 5 \t 5 12abc 5";
    // The value sits in the last two of 72 characters, so a conversion that cut the word short
    // would give 0.
    const std::string longWord = std::string(70, '0') + "12";
    // The search returns the first match, so each word must not occur earlier in the text. The
    // view ends with the word while the digits behind it stay readable in memory.
    auto word = [&](const char* w) { return std::string_view(text).substr(text.find(w), std::strlen(w)); };
    EXPECT_EQ(wordToFloat(word("0x10")), 16.0f);
    EXPECT_EQ(wordToFloat(word("1e2")), 100.0f);
    EXPECT_EQ(wordToFloat(word("-3.5")), -3.5f);
    EXPECT_EQ(wordToFloat(word("+4")), 4.0f);
    // White space alone is 0; a conversion that skipped on past the tab would reach the 5.
    EXPECT_EQ(wordToFloat(word("\t")), 0.0f);
    EXPECT_EQ(wordToFloat(std::string_view(text.data() + 4, 0)), 0.0f);  // empty, before " 5"
    EXPECT_EQ(wordToFloat(longWord), 12.0f);
    // Integers are read in base ten up to the first other character, so "0x10" stops at the x and
    // gives 0, while the float and double forms read it as 16.
    EXPECT_EQ(wordToInteger(word("0x10")), 0);
    EXPECT_EQ(wordToInteger(word("12abc")), 12);
    EXPECT_EQ(wordToInteger(word("\t")), 0);
    EXPECT_EQ(wordToInteger(longWord), 12);
    // The fraction is cut toward zero; rounding down would give -4.
    EXPECT_EQ(wordToInt(word("-3.5")), -3);
    EXPECT_EQ(wordToInt(std::string_view(text.data() + 4, 0)), 0);
    EXPECT_EQ(wordToDouble(word("1e2")), 100.0);
    EXPECT_EQ(wordToDouble(word("0x10")), 16.0);
}

class AnimSetFile : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->setWinSize({640, 480});
        // Texts and capacity outlive a test, and the capacity test below leaves the capacity at 0,
        // so both are set again here.
        AnimFileCache::instance().clear();
        AnimFileCache::instance().setCapacity(10);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder_.path() + "/" + name;
        // Binary mode keeps CR LF and LF as written. The unnamed stream closes at the end of the
        // statement, so the file is complete before a load opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns the set even when the load failed, so that a test can check what state the failure
    // left.
    CAnimSet* load(const std::string& path, bool* ok) {
        CAnimSet* set = CAnimSet::create();
        *ok = set->initWithFile(path, 0);
        return set;
    }
    platform::test::TempFolder folder_;
};

TEST_F(AnimSetFile, TheVersionWindowIsFromPointTwoToPointFour) {
    struct Case {
        std::string first;
        bool loads;
    };
    // The key must match in case and start at the first byte: "version" and the text behind a byte
    // order mark fail although 0.3 lies inside the window.
    for (const Case& c : {Case{"Version 0.2", true}, Case{"Version 0.3.5", true}, Case{"Version 0.4", true},
                          Case{"Version 0.4.1", false}, Case{"Version 0.41", false}, Case{"Version 0", false},
                          Case{"version 0.3", false}, Case{"\xEF\xBB\xBFVersion 0.3", false}}) {
        bool ok = false;
        CAnimSet* set = load(write("v.ani", c.first + "\nname\n0 0 1 1 0 0\n1 1\n"), &ok);
        // Each case writes to the same path; without this the next load would get the text of the
        // case before.
        AnimFileCache::instance().clear();
        EXPECT_EQ(ok, c.loads) << c.first;
        EXPECT_EQ(set->m_Path.empty(), !c.loads);
    }
}

TEST_F(AnimSetFile, HeaderLinesRootLinesAndTheEndOfTheHeader) {
    const std::string path = write("full.ani",
                                   "Version 0.3\r\n"
                                   "Name hero of the north\r\n"
                                   "Rect 1 2 30 40 5 6\r\n"
                                   "RowCol 2.7 3\r\n"
                                   "Container 1 200 100\r\n"
                                   "States idle  run\r\n"
                                   "RootPos 10 20\r\n"
                                   "PolygonEdgeBox 1 2 3\r\n"
                                   "RootRotation 15 99\r\n"
                                   "RootScale 2 3 4\r\n"
                                   "RootSize 7 8\r\n"
                                   "RootAnchorPoint 0.25 0.75\r\n"
                                   "\r\n"
                                   "AnimType 1\r\n");
    bool ok = false;
    CAnimSet* set = load(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(set->m_AnimName, "hero of the north");
    EXPECT_EQ(set->m_ValuableRect, Rect(1, 2, 30, 40));
    // The last two numbers of the Rect line are the key point and not part of the rectangle.
    EXPECT_EQ(set->m_KeyPoint.y, 6);
    // The 2.7 is cut to 2, not rounded to 3.
    EXPECT_EQ(set->m_RowCol.x, 2);
    EXPECT_EQ(set->m_RowCol.y, 3);
    EXPECT_TRUE(set->m_HasContainer);
    ASSERT_NE(set->m_Container, nullptr);
    EXPECT_EQ(set->m_Container->getContentSize().width, 200);
    // The doubled space leaves an empty name that takes an index of its own, so "run" is state 2.
    EXPECT_EQ(set->m_AllStateNames, (std::vector<std::string>{"idle", "", "run"}));
    EXPECT_EQ(set->getPosition().x, 10);
    // The PolygonEdgeBox line before this one does not end the header; the root lines after it
    // still count.
    EXPECT_EQ(set->getRotation(), 15);
    EXPECT_EQ(set->getScaleX(), 2);
    EXPECT_EQ(set->getScaleY(), 3);
    EXPECT_EQ(set->getContentSize().height, 8);
    EXPECT_EQ(set->getAnchorPoint().x, 0.25f);
    EXPECT_EQ(set->getName(), path);
    // CR LF files reach their blocks too: the one block (cut short) makes a plain sprite.
    ASSERT_EQ(set->m_Anims.size(), 1u);
    EXPECT_EQ(set->m_Anims[0]->getAnimType(), 1);
}

TEST_F(AnimSetFile, OptionalLinesEndTheHeaderWhereTheFileEnds) {
    bool ok = false;
    CAnimSet* set = load(write("short.ani", "Version 0.2\nname\n0 0 1 1 0 0\n1 1\n"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(set->m_HasContainer);
    EXPECT_EQ(set->m_Container, nullptr);
    EXPECT_TRUE(set->m_AllStateNames.empty());

    set = load(write("nocontainer.ani", "Version 0.2\nname\n0 0 1 1 0 0\n1 1\nC 0 200 100\n\nRootPos 5 5\n"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(set->m_HasContainer);
    // The flag 0 only stops the container node from being made; its size is stored all the same.
    EXPECT_EQ(set->m_ContainerSize.width, 200);
    EXPECT_EQ(set->m_Container, nullptr);
    EXPECT_EQ(set->getPosition().x, 0);  // after the empty line: not a root line

    // Here "C" and "S" stand where the full header has Container and States: these lines go by
    // their place, the root lines by their key. Three numbers select the 3D forms of position and
    // rotation.
    set = load(write("pos3d.ani", "Version 0.2\nn\n0 0 1 1 0 0\n1 1\nC 0 0 0\nS\nRootPos 1 2 3\nRootRotation 1 2 3\n"),
               &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(set->getPositionZ(), 3);
    EXPECT_EQ(set->getRotation3D().y, 2);
}

TEST_F(AnimSetFile, TheFileCacheKeepsTheNewestTextsUpToItsCapacity) {
    const std::string header = "Version 0.2\nname\n0 0 1 1 0 0\n1 1\n";
    const std::string a = write("a.ani", header), b = write("b.ani", header), c = write("c.ani", header);
    AnimFileCache& cache = AnimFileCache::instance();
    cache.setCapacity(2);
    bool ok = false;
    // With room for two texts, storing the third pushes out the oldest, so b and c remain.
    for (const std::string& path : {a, b, c}) load(path, &ok);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find(a), nullptr);
    EXPECT_NE(cache.find(b), nullptr);
    EXPECT_NE(cache.find(c), nullptr);

    // A cached text serves the load even after its file is gone.
    std::remove(c.c_str());
    load(c, &ok);
    EXPECT_TRUE(ok);
    // With the cache empty the load has to go to the missing file and fails, which shows that the
    // load before was served from memory.
    cache.clear();
    CAnimSet* set = load(c, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(set->m_Path.empty());

    cache.setCapacity(0);
    load(a, &ok);
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace engine::extension
