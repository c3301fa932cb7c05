/*
 * Checks the edit buffer's text, selection and length limit, with every position counted in UTF-16
 * units. The table tests start each case from a fresh buffer made by bufferWith, while the other
 * checks carry on with one buffer, so their order matters.
 */
#include "text/EditBuffer.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

const std::u16string kPair = u"\U0001F600";  // two units

// The text is set before the selection, whose positions are held within it, and before the limit,
// so a case can start above its limit: the last one below holds four units under a limit of 2. A
// limit of 0 means none.
EditBuffer bufferWith(const std::u16string& text, int anchor, int caret, int limit = 0) {
    EditBuffer buffer;
    buffer.setText(text);
    buffer.setLimit(limit);
    buffer.select(anchor, caret);
    return buffer;
}

// What the limit leaves out is cut at a character boundary, never inside a surrogate pair.
TEST(EditBuffer, ReplacingTheSelectionWithinTheLimit) {
    // The room is the limit less what remains once the selection is gone: "abcd" without "bc"
    // leaves 2 of 4, so "XY" fits. In "a cut before a pair" the room is 2: b takes one unit, the
    // pair needs two, and the c behind it stays out too although it alone would fit.
    struct Case {
        const char* name;
        std::u16string text;
        int anchor, caret, limit;
        std::u16string inserted;
        std::u16string result;
        int insertedUnits, caretAfter;
    } cases[] = {
        {"insert at the caret", u"ac", 1, 1, 0, u"b", u"abc", 1, 2},
        {"replace a backwards selection", u"abcd", 3, 1, 0, u"X", u"aXd", 1, 2},
        {"no limit takes everything", u"", 0, 0, 0, u"xyz" + kPair, u"xyz" + kPair, 5, 5},
        {"the limit cuts the rest", u"ab", 2, 2, 4, u"cdef", u"abcd", 2, 4},
        {"a pair that does not fit stays out", u"abc", 3, 3, 4, kPair, u"abc", 0, 3},
        {"a cut before a pair", u"a", 1, 1, 3, u"b" + kPair + u"c", u"ab", 1, 2},
        {"a pair that fits exactly", u"a", 1, 1, 3, kPair + u"c", u"a" + kPair, 2, 3},
        {"the replaced selection makes room", u"abcd", 1, 3, 4, u"XY", u"aXYd", 2, 3},
        {"a full text refuses a character", u"abcd", 4, 4, 4, u"e", u"abcd", 0, 4},
        {"a selection is removed even when nothing fits", u"abcd", 0, 2, 2, u"XYZ", u"cd", 0, 0},
    };
    for (const Case& c : cases) {
        EditBuffer buffer = bufferWith(c.text, c.anchor, c.caret, c.limit);
        EXPECT_EQ(buffer.replaceSelection(c.inserted), c.insertedUnits) << c.name;
        EXPECT_EQ(buffer.text(), c.result) << c.name;
        EXPECT_EQ(buffer.caret(), c.caretAfter) << c.name;
        EXPECT_FALSE(buffer.hasSelection()) << c.name;
    }
}

TEST(EditBuffer, PositionsNeverSplitASurrogatePair) {
    const std::u16string text = u"a" + kPair + u"b";  // a at 0, the pair at 1-2, b at 3
    EditBuffer buffer = bufferWith(text, 2, 2);
    EXPECT_EQ(buffer.caret(), 1);  // moved off the middle
    // Stepping back from 3 lands on 1 and forward from 1 on 3, over both units of the pair; at the
    // ends, 0 and 4, the position stays put.
    struct Case {
        int position, previous, next;
    } cases[] = {{0, 0, 1}, {1, 0, 3}, {3, 1, 4}, {4, 3, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(buffer.previousBoundary(c.position), c.previous) << c.position;
        EXPECT_EQ(buffer.nextBoundary(c.position), c.next) << c.position;
    }
    // Positions outside the text are brought to its ends, 0 and 4.
    buffer.select(-5, 99);
    EXPECT_EQ(buffer.selectionStart(), 0);
    EXPECT_EQ(buffer.selectionEnd(), 4);
    EXPECT_EQ(buffer.selectedText(), text);
    buffer.erase(2, 1);  // from inside the pair: the whole pair goes
    EXPECT_EQ(buffer.text(), u"ab");
    EXPECT_EQ(buffer.caret(), 1);
}

TEST(EditBuffer, CaretMovesAndLines) {
    // The line feeds stand at 3 and 7, so the middle line starts at 4, just after one, and ends at
    // 7, on the next; the last line ends at the text's length, 13.
    EditBuffer buffer = bufferWith(u"one\ntwo\nthree", 5, 5);
    EXPECT_EQ(buffer.lineStart(5), 4);
    EXPECT_EQ(buffer.lineEnd(5), 7);
    EXPECT_EQ(buffer.lineStart(0), 0);
    EXPECT_EQ(buffer.lineEnd(9), 13);
    buffer.moveCaret(7, true);  // Shift keeps the anchor
    EXPECT_EQ(buffer.anchor(), 5);
    EXPECT_EQ(buffer.selectedText(), u"wo");
    buffer.moveCaret(0, false);
    EXPECT_FALSE(buffer.hasSelection());
    buffer.setText(u"new");
    EXPECT_EQ(buffer.caret(), 0);
    EXPECT_EQ(buffer.length(), 3);
}

}  // namespace
}  // namespace engine
