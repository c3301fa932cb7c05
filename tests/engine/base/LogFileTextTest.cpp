#include "engine/base/LogFileText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace engine {
namespace {

std::string formatWith(FormatBuffer& buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string formatWith(FormatBuffer& buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = buffer.formatV(format, args);
    va_end(args);
    return text;
}

TEST(FormatBuffer, LinesAroundTheLimitKeepEveryCharacter) {
    // A 16-byte buffer formats with a limit of 14: results of 13, 14 and 15 characters and far
    // beyond must all come out whole.
    for (size_t length : {size_t(0), size_t(13), size_t(14), size_t(15), size_t(16), size_t(40000)}) {
        FormatBuffer buffer(16);
        const std::string text(length, 'x');
        EXPECT_EQ(formatWith(buffer, "%s", text.c_str()), text) << length;
    }
    FormatBuffer buffer(16);
    EXPECT_EQ(formatWith(buffer, "%d-%s", 7, "abc"), "7-abc");
    EXPECT_EQ(buffer.size(), 16u);
    formatWith(buffer, "%s", std::string(100, 'y').c_str());
    EXPECT_GE(buffer.size(), 103u);
    EXPECT_EQ(formatWith(buffer, "%s", "short"), "short");  // grown buffers are kept
    EXPECT_GE(buffer.size(), 103u);
}

TEST(LogEncode, EachLineIsXoredWithTheIndexWithinIt) {
    const struct { std::string text, coded; } cases[] = {
        {"AB", std::string("\x41\x43\n", 3)},
        {"AB\n", std::string("\x41\x43\n", 3)},  // a final LF starts no extra line
        {"A\n\nB", std::string("A\n\nB\n", 5)},  // an empty line between two LFs stays
        {std::string("x\x01", 2), std::string("x\x01\n", 3)},  // byte equal to its index: would be NUL
        {std::string("x\x0B\x0F", 3), std::string("x\x0B\x0F\n", 4)},  // would become LF and CR
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeLogText(c.text), c.coded) << c.text;

    std::string longLine(300, 'a');
    const std::string coded = encodeLogText(longLine);
    EXPECT_EQ(coded[256], 'a');  // the index wraps at 256
    EXPECT_EQ(coded[257], char('a' ^ 1));
}

TEST(LogEncode, WriteLogTextAppliesTheEncodeTypeOne) {
    for (uint8_t type : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        setLogEncodeType(type);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        writeLogText(file, "AB");
        std::rewind(file);
        char bytes[8] = {};
        const size_t n = std::fread(bytes, 1, sizeof bytes, file);
        std::fclose(file);
        EXPECT_EQ(std::string(bytes, n), type == 1 ? std::string("AC\n") : std::string("AB")) << int(type);
    }
    setLogEncodeType(0);
}

TEST(LogStamps, Shapes) {
    const std::string date = dateTimeStampLine();
    ASSERT_EQ(date.size(), 22u) << date;  // "[2026-12- 1 09:05:03]\n": day padded with a space
    EXPECT_EQ(date.front(), '[');
    EXPECT_EQ(date.substr(date.size() - 2), "]\n");
    const std::string time = timeStampPrefix();
    ASSERT_EQ(time.size(), 11u);
    EXPECT_EQ(time[0], '[');
    EXPECT_EQ(time.substr(9), "] ");
}

}  // namespace
}  // namespace engine
