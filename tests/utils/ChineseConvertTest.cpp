/*
 * Checks the in-place conversion between traditional and simplified Chinese, for GBK and for UTF-8
 * text. Both directions draw on dictionaries shared by the whole process: entries added as
 * traditional to simplified also serve the way back. The option bits of the
 * traditional-to-simplified call add up: 1 lowers case, 2 raises it, 4 makes full-width characters
 * half-width and 8 uses the dictionary.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/DirectorPurgeSteps.h"
#include "utils/ChineseConvert.h"
#include "utils/EncodingUtf8.h"

namespace {

using engine::Simpl2TradInPlace;
using engine::Trad2SimplInPlace;

// 國 (traditional) and 国 (simplified) in GBK and UTF-8.
const std::string kTradGbk = "\x87\xF8", kSimplGbk = "\xB9\xFA";
const std::string kTradUtf8 = "\xE5\x9C\x8B", kSimplUtf8 = "\xE5\x9B\xBD";
// One GBK entry packs the traditional code into the high 16 bits and the simplified one into the
// low 16.
constexpr uint32_t kGbkEntry = 0x87F8u << 16 | 0xB9FAu;

class ChineseConvert : public ::testing::Test {
protected:
    // The tables outlive a test, so they are set up afresh; otherwise entries from one test would
    // change the answers of the next.
    void TearDown() override { engine::InitGBKTables(); }
};

std::string trad2Simpl(std::string text, int option, bool isUtf8, int* answer = nullptr) {
    const int result = Trad2SimplInPlace(text, option, isUtf8);
    if (answer) *answer = result;
    return text;
}

std::string simpl2Trad(std::string text, bool isUtf8) {
    Simpl2TradInPlace(text, isUtf8);
    return text;
}

TEST_F(ChineseConvert, GbkCaseAndHalfWidthOptions) {
    struct Case {
        std::string in;
        int option;
        std::string out;
    } cases[] = {
        {"\xA3\xC1", 4, "A"},
        {"\xA3\xC1", 5, "a"},
        {"\xA3\xE1", 6, "A"},
        {"x\xA1\xA1y", 4, "x y"},
        {"Ab" + kTradGbk + "Cd", 1, "ab" + kTradGbk + "cd"},
        {"Ab" + kTradGbk, 2, "AB" + kTradGbk},
        {"\xA3\xC1", 0, "\xA3\xC1"},
    };
    for (const Case& c : cases) {
        int answer = 0;
        EXPECT_EQ(trad2Simpl(c.in, c.option, false, &answer), c.out) << c.option;
        EXPECT_EQ(answer, -1);
    }
}

TEST_F(ChineseConvert, GbkDictionaryMapsBothWaysUntilThePurge) {
    int answer = 0;
    EXPECT_EQ(trad2Simpl("ab" + kTradGbk, 8, false, &answer), "ab" + kTradGbk);
    EXPECT_EQ(answer, 2);  // outside GB2312 and not in the dictionary: may be traditional

    const std::vector<uint32_t> entries{kGbkEntry};
    engine::AddTrad2SimplDictEntriesGbk(entries, false);
    // Once the character is mapped the text no longer counts as possibly traditional, and the
    // answer goes from 2 to -1.
    EXPECT_EQ(trad2Simpl("ab" + kTradGbk, 8, false, &answer), "ab" + kSimplGbk);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(simpl2Trad(kSimplGbk + "z", false), kTradGbk + "z");

    engine::DirectorPurgeSteps().runWith(engine::directorPurgeSteps(), false);  // the director's purge
    EXPECT_EQ(trad2Simpl(kTradGbk, 8, false), kTradGbk);
    EXPECT_EQ(simpl2Trad(kSimplGbk, false), kSimplGbk);
}

TEST_F(ChineseConvert, GbkEscapesAndCutOffBytesAreCopied) {
    const std::vector<uint32_t> entries{kGbkEntry};
    engine::AddTrad2SimplDictEntriesGbk(entries, false);
    const std::string escapes = "\xFF\x9F\x98\x80\x7F\x98\x83\x80\x87\xB0";
    int answer = 0;
    // The character after the run must still convert, which shows that the scan is back on a
    // character boundary.
    EXPECT_EQ(trad2Simpl(escapes + kTradGbk, 8, false, &answer), escapes + kSimplGbk);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(simpl2Trad(escapes + kSimplGbk, false), escapes + kTradGbk);
    // A lead byte without its trail byte is copied as it is.
    EXPECT_EQ(simpl2Trad("a\xB9", false), "a\xB9");
    EXPECT_EQ(trad2Simpl("a\xFF\x9F", 8, false), "a\xFF\x9F");
}

TEST_F(ChineseConvert, Utf8DictionaryKeepsTheFirstValue) {
    // Both entries have the same key. The first one stays in force and the second is ignored.
    const std::vector<std::pair<uint32_t, uint32_t>> entries{
        {engine::packUtf8Char(kTradUtf8), engine::packUtf8Char(kSimplUtf8)},
        {engine::packUtf8Char(kTradUtf8), engine::packUtf8Char("\xE4\xB8\xAD")},
    };
    engine::AddTrad2SimplDictEntriesUtf8(entries, false);
    EXPECT_EQ(trad2Simpl("A" + kTradUtf8, 9, true), "a" + kSimplUtf8);
    EXPECT_EQ(trad2Simpl("A" + kTradUtf8, 1, true), "a" + kTradUtf8);
    EXPECT_EQ(simpl2Trad(kSimplUtf8 + "b", true), kTradUtf8 + "b");

    // The true flag empties the dictionary before adding, so an empty list with it simply clears.
    engine::AddTrad2SimplDictEntriesUtf8({}, true);
    EXPECT_EQ(trad2Simpl(kTradUtf8, 8, true), kTradUtf8);
}

TEST_F(ChineseConvert, Utf8HalfWidthAndMalformedTails) {
    EXPECT_EQ(trad2Simpl("\xEF\xBC\xA1\xE3\x80\x80\xEF\xBC\x88", 4, true), "A \xEF\xBC\x88");
    EXPECT_EQ(trad2Simpl("\xEF\xBC\xA1", 5, true), "a");
    int answer = 0;
    EXPECT_EQ(trad2Simpl("ab\x80tail", 8, true, &answer), "ab");  // cut at the malformed byte
    EXPECT_EQ(answer, -1);
    const std::vector<std::pair<uint32_t, uint32_t>> entries{
        {engine::packUtf8Char(kTradUtf8), engine::packUtf8Char(kSimplUtf8)}};
    engine::AddTrad2SimplDictEntriesUtf8(entries, true);
    // Unlike the other direction, which drops everything from the malformed byte on, this one
    // keeps the tail but leaves it unconverted.
    EXPECT_EQ(simpl2Trad(kSimplUtf8 + "\x80" + kSimplUtf8, true), kTradUtf8 + "\x80" + kSimplUtf8);
}

}  // namespace
