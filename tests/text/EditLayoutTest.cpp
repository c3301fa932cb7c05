/*
 * Checks how text is split into lines and where the caret may stand in each, by laying it out with
 * a real font. Widths are taken from the font's own measured advance, so no pixel value is written
 * into the expectations.
 */
#include <gtest/gtest.h>

#include "text/EditWidgetView.h"

namespace engine {
namespace {

EditWidgetLook lookOf(bool multiLine, bool password = false) {
    EditWidgetLook look;
    look.fontName = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    look.fontPixels = 10;
    look.multiLine = multiLine;
    look.password = password;
    return look;
}

// Keeps just the start and end of each line, so a whole layout compares with a table entry in one
// check.
std::vector<std::pair<int, int>> rangesOf(const std::vector<EditLine>& lines) {
    std::vector<std::pair<int, int>> ranges;
    for (const EditLine& line : lines) ranges.emplace_back(line.start, line.end);
    return ranges;
}

// Several lines wrap after the last space that fits, a longer word by characters, and break
// at line feeds; one line never wraps.
TEST(EditLayout, LinesWrapAtSpacesAndLineFeeds) {
    float height = 0;
    // The last entry of x is the line's full width, which for a single character is its advance.
    const float advance = layOutEditText(u"x", lookOf(false), 0, height)[0].x.back();
    ASSERT_GT(advance, 0.0f);
    ASSERT_GT(height, 0.0f);
    // The spare half character keeps rounding from deciding whether the fifth one fits.
    const float width = advance * 5.5f;  // five characters of the fixed-width face
    // With room for five, "abc d" would fit, but the line breaks after the space, at 4. A line
    // feed belongs to no line: those at 2 and 3 leave the ranges 0-2, an empty 3-3 and 4-6.
    struct Case {
        const char* name;
        std::u16string text;
        bool multiLine;
        std::vector<std::pair<int, int>> lines;
    } cases[] = {
        {"one line", u"abc def ghi", false, {{0, 11}}},
        {"after the last space", u"abc def ghi", true, {{0, 4}, {4, 8}, {8, 11}}},
        {"a long word by characters", u"abcdefghijk", true, {{0, 5}, {5, 10}, {10, 11}}},
        {"line feeds", u"ab\n\ncd", true, {{0, 2}, {3, 3}, {4, 6}}},
        {"empty", u"", true, {{0, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<EditLine> lines = layOutEditText(c.text, lookOf(c.multiLine), width, height);
        EXPECT_EQ(rangesOf(lines), c.lines) << c.name;
        for (const EditLine& line : lines) {
            // A line of n units has n + 1 caret positions, the first at 0, so an empty line still
            // has one.
            ASSERT_EQ(line.x.size(), static_cast<std::size_t>(line.end - line.start + 1)) << c.name;
            EXPECT_EQ(line.x.front(), 0.0f) << c.name;
        }
    }
}

TEST(EditLayout, APairHasOneAdvanceAndPasswordsMeasureStars) {
    float height = 0;
    const std::vector<EditLine> pair = layOutEditText(u"a\U0001F600b", lookOf(false), 0, height);
    // Four units, two of them the pair's, give five positions.
    ASSERT_EQ(pair[0].x.size(), 5u);
    EXPECT_EQ(pair[0].x[1], pair[0].x[2]);  // inside the pair: the caret cannot stand there apart
    EXPECT_GT(pair[0].x[3], pair[0].x[2]);
    // The password look measures "ab" as two stars, so its width must be exactly twice that of one
    // star in the plain look.
    const float stars = layOutEditText(u"ab", lookOf(false, true), 0, height)[0].x.back();
    const float star = layOutEditText(u"*", lookOf(false), 0, height)[0].x.back();
    EXPECT_EQ(stars, 2 * star);
}

}  // namespace
}  // namespace engine
