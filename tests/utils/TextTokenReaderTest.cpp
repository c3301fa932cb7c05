#include "utils/TextTokenReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(TextTokenReader, SeparatorsSplitTokensAndTheEndAnswersZero) {
    CTextTokenReader reader("a, b\tc");
    char token[16];
    EXPECT_EQ(reader.NextToken(token, sizeof token), ',');
    EXPECT_STREQ(token, "a");
    EXPECT_EQ(reader.NextToken(token, sizeof token), '\t');
    EXPECT_STREQ(token, "b");
    EXPECT_EQ(reader.NextToken(token, sizeof token), '\0');
    EXPECT_STREQ(token, "c");
    std::strcpy(token, "kept");
    EXPECT_EQ(reader.NextToken(token, sizeof token), '\0');
    EXPECT_STREQ(token, "kept");
}

TEST(TextTokenReader, StopAtLineEndLeavesTheCursorOnTheLineEnd) {
    CTextTokenReader reader("1 2\r\n3");
    EXPECT_EQ(reader.ReadInt(false, true), 1);
    EXPECT_EQ(reader.ReadInt(false, true), 2);
    EXPECT_EQ(reader.ReadInt(false, true), CTextTokenReader::kMissingInt);
    EXPECT_EQ(*reader.cursor(), '\r');
    EXPECT_EQ(reader.ReadInt(false, false), 3);

    EXPECT_EQ(reader.ReadInt(true, false), 1);
    reader.ReadInt();
    EXPECT_EQ(reader.ReadInt(), 3);
}

TEST(TextTokenReader, IntegerForms) {
    const struct { const char* text; int32_t value; } cases[] = {
        {"B1101", 13}, {"b101", 5}, {"B", 0}, {"B12", 1}, {"x1F", 31}, {"XFF", 255},
        {"xffffffff", -1}, {"x123456789", 0x23456789}, {"-7", -7}, {"12abc", 12},
        {"+4", 4}, {"abc", 0}, {"99999999999999", INT32_MAX},
    };
    for (const auto& c : cases) {
        CTextTokenReader reader(c.text);
        EXPECT_EQ(reader.ReadInt(), c.value) << c.text;
    }
}

TEST(TextTokenReader, FloatsAndTheirMissingSentinel) {
    CTextTokenReader reader("1.5 -2e3");
    EXPECT_FLOAT_EQ(reader.ReadFloat(), 1.5f);
    EXPECT_FLOAT_EQ(reader.ReadFloat(), -2000.0f);
    const float missing = reader.ReadFloat();
    EXPECT_EQ(missing, 305419904.0f);
    uint32_t bits;
    std::memcpy(&bits, &missing, 4);
    EXPECT_EQ(bits, 0x4D91A2B4u);
}

// Numbers read as the C library reads the same token: every form a file may hold, plus a
// sweep of decimal values.
TEST(TextTokenReader, NumbersReadAsTheCLibraryReadsThem) {
    std::vector<std::string> tokens = {
        "0", "-0", "+0", "1.5", "-2e3", "1e", "1e+", "3.", ".5", "-.5", "+.25", ".", "-", "+", "+-5", "-+5",
        "0x1A", "0X1p3", "-0x10", "inf", "-inf", "nan", "infinity", "1e400", "-1e400", "1e-400", "4.9e-324",
        "123456789012345", "-99999999999999", "0.1", "0.30000000000000004", "1.17549435e-38", "3.4028235e38",
        "3.4028236e38", "12abc", "7.5.5", "\v12", "\f-3.5", "1,5", "00012", "-00.0100e-0002"};
    for (int i = 0; i < 2000; ++i) {
        const double value = (i * 7919 % 100003 - 50000) * std::pow(10.0, i % 23 - 11) / 3.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", 1 + i % 9, value);
        tokens.push_back(text);
    }
    for (const std::string& token : tokens) {
        CTextTokenReader reader(token + " " + token);
        const float expected = float(std::strtod(token.c_str(), nullptr));
        const float got = reader.ReadFloat();
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << token;
        else
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << token << ": " << got << " for " << expected;
        const std::string cut = token.substr(0, CTextTokenReader::kNumberTokenMax);
        if (cut[0] == 'x' || cut[0] == 'X' || cut[0] == 'b' || cut[0] == 'B' || cut.find(',') != std::string::npos) continue;
        const long long wide = std::strtoll(cut.c_str(), nullptr, 10);
        EXPECT_EQ(reader.ReadInt(), int32_t(std::clamp<long long>(wide, INT32_MIN, INT32_MAX))) << token;
    }
}

// Key values are not cut to a number token's length: any number of digits clamps.
TEST(TextTokenReader, LongKeyValuesClampWithoutOverflow) {
    const std::string nines(80, '9');
    CTextTokenReader reader("Scale=" + nines + "\nDrop=-" + nines + "\nSmall=-00012x\n");
    EXPECT_EQ(reader.GetKeyInt("Scale"), INT32_MAX);
    EXPECT_EQ(reader.GetKeyInt("Drop"), INT32_MIN);
    EXPECT_EQ(reader.GetKeyInt("Small"), -12);
}

TEST(TextTokenReader, OverlongTokensAreCutAndSkippedWhole) {
    const std::string longWord(600, 'w');
    CTextTokenReader reader(longWord + " next 12345678901234567890 7");
    EXPECT_EQ(reader.ReadString(), std::string(511, 'w'));
    EXPECT_EQ(reader.ReadString(), "next");
    EXPECT_EQ(reader.ReadInt(), INT32_MAX);  // cut to 15 digits, then clamped
    EXPECT_EQ(reader.ReadInt(), 7);
}

TEST(TextTokenReader, ReadLineKeepsInnerSeparators) {
    CTextTokenReader reader("  first line, with commas\r\n\n\tsecond\n");
    EXPECT_EQ(reader.ReadLine(), "first line, with commas");
    EXPECT_EQ(*reader.cursor(), '\r');
    EXPECT_EQ(reader.ReadLine(), "second");
    const char* before = reader.cursor();
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.cursor(), before);
}

TEST(TextTokenReader, ExtractSectionCopiesOneSectionWithoutComments) {
    CTextTokenReader reader(
        "head=1\n[images]\nScale = 2 ; doubled\n;whole comment\nName=hero\n[sounds]\nVolume=3\n");
    reader.ReadString();
    auto section = reader.ExtractSection("images", '[', ']');
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->text(), "Scale = 2 \n\nName=hero\n");
    EXPECT_EQ(section->length(), 0);
    EXPECT_EQ(reader.cursor(), reader.text());
    EXPECT_EQ(section->GetKeyInt("Scale"), 2);
    EXPECT_EQ(section->GetKeyInt("Volume"), CTextTokenReader::kMissingInt);

    EXPECT_EQ(reader.ExtractSection("missing", '[', ']'), nullptr);
    auto last = CTextTokenReader("x [end]").ExtractSection("end", '[', ']');
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text(), "");
    auto whole = CTextTokenReader("a;b").ExtractSection(nullptr, '[', ']');
    EXPECT_STREQ(whole->text(), "a");
    EXPECT_EQ(CTextTokenReader().ExtractSection(nullptr, '[', ']'), nullptr);
}

TEST(TextTokenReader, KeyValuesStandAtLineStartsBeforeAnEqualsSign) {
    CTextTokenReader reader("MyScale=3\nScale 2\nScale = 2,x\nEmpty=\nNext=5");
    EXPECT_EQ(reader.GetKeyValue("Scale"), "2");
    EXPECT_EQ(*reader.cursor(), ',');
    EXPECT_EQ(reader.GetKeyInt("Empty"), CTextTokenReader::kMissingInt);
    EXPECT_EQ(reader.GetKeyValue("MyScale"), "3");  // behind the cursor: searched again from the start
    EXPECT_EQ(reader.GetKeyValue("Absent", true), "");
    EXPECT_EQ(reader.GetKeyInt("Next"), 5);
}

TEST(TextTokenReader, BorrowedBytesAreReadOnlyWithinTheirSize) {
    const char bytes[] = {'4', '2', ' ', '7', '7'};
    CTextTokenReader reader;
    ASSERT_TRUE(reader.SetData(bytes, 4, false));
    EXPECT_EQ(reader.text(), bytes);
    EXPECT_EQ(reader.ReadInt(), 42);
    EXPECT_EQ(reader.ReadInt(), 7);
    EXPECT_EQ(reader.ReadInt(), CTextTokenReader::kMissingInt);

    ASSERT_TRUE(reader.SetData(bytes, 2, true));
    EXPECT_NE(reader.text(), bytes);
    EXPECT_EQ(reader.length(), 2);
    EXPECT_EQ(reader.text()[2], '\0');
    EXPECT_FALSE(reader.SetData(bytes, -1, true));
    EXPECT_EQ(reader.text(), nullptr);
}

// Binary readers take text() and length() as a block: the length is that of the copy, so a
// text with a NUL inside is never read past its copied bytes.
TEST(TextTokenReader, StringConstructorStopsAtTheFirstNul) {
    const std::string text("ab\0cd", 5);
    CTextTokenReader reader(text);
    EXPECT_EQ(reader.length(), 2);
    EXPECT_EQ(reader.text()[reader.length()], '\0');
    EXPECT_EQ(reader.ReadString(), "ab");
    EXPECT_EQ(reader.ReadString(), "");
}

TEST(TextTokenReader, NormalizeSlashes) {
    EXPECT_EQ(NormalizeSlashes("a\\b\\c/d"), "a/b/c/d");
}

}  // namespace
}  // namespace engine
