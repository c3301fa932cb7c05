/*
 * Checks how engine::UTF8String and SplitUTF8Characters divide UTF-8 text into characters, with an
 * emoji sequence counted as one unless separate code points are requested. The split helper runs
 * the free function, while Text drives the object through indexing, edits, UTF-16 offsets and GBK
 * conversion. Expected values are sums of the byte constants, so each expected list shows where
 * one character ends and the next begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/UTF8String.h"
#include "utils/UTF8StringSplit.h"

namespace {

using engine::UTF8String;

const std::string kMan = "\xF0\x9F\x91\xA8", kWoman = "\xF0\x9F\x91\xA9", kJoiner = "\xE2\x80\x8D";
const std::string kThumbsUp = "\xF0\x9F\x91\x8D", kSkinTone = "\xF0\x9F\x8F\xBD";
const std::string kSelector = "\xEF\xB8\x8F", kGrinning = "\xF0\x9F\x98\x80", kZhong = "\xE4\xB8\xAD";

std::vector<std::string> split(const std::string& text, bool separate) {
    // The old entry proves that the call replaces the list: if it appended, the empty text would
    // leave "stale" behind.
    std::vector<std::string> list{"stale"};
    EXPECT_TRUE(engine::SplitUTF8Characters(text, list, separate));
    return list;
}

// Owns one object for a test; deleted directly, as no delete queue runs here.
struct Text {
    explicit Text(const std::string& s, bool separate = false) : object(new UTF8String(s, separate)) {}
    ~Text() { delete object; }
    UTF8String* operator->() { return object; }
    UTF8String* object;
};

TEST(UTF8String, SplitJoinsEmojiSequences) {
    const std::string family = "a" + kMan + kJoiner + kWoman;
    EXPECT_EQ(split(family, false), (std::vector<std::string>{"a", kMan + kJoiner + kWoman}));
    EXPECT_EQ(split(family, true), (std::vector<std::string>{"a", kMan, kJoiner, kWoman}));
    EXPECT_EQ(split(kThumbsUp + kSkinTone, false), (std::vector<std::string>{kThumbsUp + kSkinTone}));
    EXPECT_EQ(split(kSkinTone + "b", false), (std::vector<std::string>{"b"}));  // nothing to join at the start
    EXPECT_EQ(split("x" + kSelector + kZhong, false), (std::vector<std::string>{"x" + kSelector, kZhong}));
    // The literal is in two parts because c and d are hex digits and would otherwise be read into
    // the \x80 escape. The stray byte ends the split: "ab" is kept, "cd" is dropped, and the call
    // still returns true.
    EXPECT_EQ(split("ab\x80" "cd", false), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(split("a\xE4\xB8", false), (std::vector<std::string>{"a"}));  // cut off at the end
    EXPECT_TRUE(split("", false).empty());
}

TEST(UTF8String, IndexesByCharacter) {
    // Characters 0 to 4 are a, the grinning face, the ideograph, the thumb with its skin tone, and
    // e.
    Text text("a" + kGrinning + kZhong + kThumbsUp + kSkinTone + "e");
    EXPECT_EQ(text->length(), 5);
    EXPECT_EQ(text->getCharAt(1), kGrinning);
    EXPECT_EQ(text->getCharAt(3), kThumbsUp + kSkinTone);
    EXPECT_EQ(text->getCharAt(100), "e");
    // The cast gives the largest unsigned value, which is clamped to the last character just as
    // 100 is.
    EXPECT_EQ(text->getCharAt(static_cast<unsigned>(-1)), "e");
    // Negative positions count from the end and the end is exclusive: with length 5, (-2, -1)
    // becomes 3 up to 4, which is character 3 alone.
    EXPECT_EQ(text->getSubString(-2, -1), kThumbsUp + kSkinTone);
    EXPECT_EQ(text->getSubString(3, 1), "");
    EXPECT_EQ(text->getSubString(1, 3), kGrinning + kZhong);
    EXPECT_EQ(text->getSubString(-100, 100), text->getString());
    Text empty("");
    EXPECT_EQ(empty->getCharAt(0), "");
    EXPECT_EQ(empty->length(), 0);
}

TEST(UTF8String, EditsRebuildTheText) {
    Text text("abc");
    text->deleteCharactersInRange(1, 100);
    EXPECT_EQ(text->getString(), "a");
    text->deleteCharactersInRange(5, 1);
    EXPECT_EQ(text->getString(), "a");
    text->insertString(kGrinning + "z", 0);
    EXPECT_EQ(text->getString(), kGrinning + "za");
    text->insertString("!", 99);
    EXPECT_EQ(text->getString(), kGrinning + "za!");
    text->appendString(kSelector + "q");  // a leading selector has nothing to join
    EXPECT_EQ(text->getString(), kGrinning + "za!q");
    EXPECT_EQ(text->length(), 5);
}

TEST(UTF8String, SetStringKeepsTheListOfAnEqualText) {
    Text text("ab");
    ASSERT_EQ(text->length(), 2);
    // Compares element addresses, so setting an equal text has to leave the existing list in
    // place.
    const std::string* first = &text->characters()[0];
    text->setString("ab");
    EXPECT_EQ(&text->characters()[0], first);
    EXPECT_EQ(text->characters()[0], "a");
    text->setString(kZhong);
    EXPECT_EQ(text->length(), 1);
}

TEST(UTF8String, SeparateCodePointsObject) {
    Text text(kMan + kJoiner + kWoman, true);
    EXPECT_EQ(text->length(), 3);
}

TEST(UTF8String, SnapUnitOffsetCountsUtf16Units) {
    // In UTF-16 units a covers 0 to 1, the emoji 1 to 3 and b 3 to 4. Position 2 falls inside the
    // pair and moves forward to 3, while 10 is clamped to 4.
    Text text("a" + kGrinning + "b");
    struct Case {
        int position, snapped;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 4}, {10, 4}};
    for (const Case& c : cases) EXPECT_EQ(text->snapUnitOffset(c.position), c.snapped) << c.position;
    Text ideograph("\xF0\xA0\x80\x80" "x");  // U+20000 is a surrogate pair too
    EXPECT_EQ(ideograph->snapUnitOffset(1), 2);
    // Malformed text gives 0, even though a valid character comes before the bad byte.
    Text broken("a\x80" "b");
    EXPECT_EQ(broken->snapUnitOffset(3), 0);
    Text empty("");
    EXPECT_EQ(empty->snapUnitOffset(5), 0);
}

// Every character past U+FFFF is a surrogate pair, not only the emoji block.
TEST(UTF8String, UTF16PosOfTheFirstCodePoints) {
    // The characters take 1, 2, 2 and 1 units, so the first three end at 5 and a count past the
    // end gives the full 6.
    Text text("a" + kGrinning + "\xF0\xA0\x80\x80" "\xE4\xB8\xAD");
    struct Case {
        unsigned count;
        int units;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}, {4, 6}, {99, 6}, {static_cast<unsigned>(-1), 6}};
    for (const Case& c : cases) EXPECT_EQ(text->getUTF16Pos(c.count), c.units) << c.count;
    Text broken("a\x80" "b");
    EXPECT_EQ(broken->getUTF16Pos(2), 0);
}

TEST(UTF8String, GbkFormAndChineseTest) {
    Text text("a" + kZhong);
    EXPECT_EQ(text->toGBK(), "a\xD6\xD0");
    EXPECT_TRUE(text->hasChineseChar());
    Text latin("abc" + kGrinning);
    EXPECT_FALSE(latin->hasChineseChar());
}

}  // namespace
