#include <gtest/gtest.h>

#include <iconv.h>

#include <random>

#include <string>

#include "utils/EncodingUtf8.h"
#include "utils/GbkConvert.h"

namespace {

using engine::ConvertGBKToUTF8;
using engine::ConvertUTF8ToGBK;

std::string utf8Of(uint32_t codePoint) {
    unsigned char bytes[6];
    return std::string(reinterpret_cast<char*>(bytes), engine::EncodeUTF8Char(static_cast<int32_t>(codePoint), bytes));
}

// The Private Use Area codes that extend iconv's GBK table.
uint32_t extraCodePoint(unsigned code) {
    if (code == 0xA8BC) return 0xE7C7;
    if (code == 0xA8BF) return 0xE7C8;
    if (code >= 0xFE50 && code <= 0xFEA0) return 0xE815 + (code - 0xFE50);
    return 0;
}

// iconv's own GBK -> UTF-8 answer for one pair, or empty when it refuses the pair.
std::string iconvGbkToUtf8(const std::string& pair) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    char out[16];
    char* in = const_cast<char*>(pair.data());
    size_t inLeft = pair.size(), outLeft = sizeof(out);
    char* outPtr = out;
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    return ok ? std::string(out, outPtr) : std::string();
}

TEST(GbkConvert, EveryCodeRoundTripsAgainstIconvAndExtraCodes) {
    int mapped = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const unsigned code = lead << 8 | trail;
            if (code > 0xFEA0) continue;
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const uint32_t extra = extraCodePoint(code);
            const std::string expected = extra ? utf8Of(extra) : iconvGbkToUtf8(pair);
            const std::string utf8 = ConvertGBKToUTF8(pair);
            ASSERT_EQ(utf8, expected) << std::hex << code;
            if (expected.empty()) continue;
            ++mapped;
            ASSERT_EQ(ConvertUTF8ToGBK(utf8), pair) << std::hex << code;
        }
    }
    EXPECT_EQ(mapped, 21874);
}

TEST(GbkConvert, CharactersOutsideGbkSurviveThroughEscapes) {
    auto roundTrip = [](uint32_t cp) {
        const std::string utf8 = utf8Of(cp);
        return ConvertGBKToUTF8(ConvertUTF8ToGBK(utf8)) == utf8;
    };
    for (uint32_t cp = 0x2000; cp <= 0x3FFF; ++cp) ASSERT_TRUE(roundTrip(cp)) << std::hex << cp;
    for (uint32_t cp = 0x10000; cp <= 0x3FFFF; ++cp) ASSERT_TRUE(roundTrip(cp)) << std::hex << cp;
}

TEST(GbkConvert, EscapeForms) {
    struct Case {
        const char* utf8;
        const char* gbk;
    } cases[] = {
        {"\xF0\x9F\x98\x80", "\xFF\x9F\x98\x80"},     // emoji: 0xFF and its continuation bytes
        {"\xE2\x80\xA6", "\xA1\xAD"},                  // U+2026 has a GBK code
        {"\xE2\x98\x83", "\x7F\x98\x83"},              // U+2603 has none
        {"\xE2\x82\xAC", "\x7F\x82\xAC"},              // the euro sign is no two-byte code
        {"\xE3\x87\xB0", "\x80\x87\xB0"},              // U+31F0 has none
        {"a\x7F" "b\xE4\xB8\xAD", "ab\xD6\xD0"},       // 0x7F is dropped, U+4E2D is D6D0
        {"\xC2\xA9x", "x"},                            // U+00A9 has no code and no escape
        {"\xF1\x80\x80\x80z", "z"},                    // leads above 0xF0 are dropped
        {"ok\xE4\xB8", "ok"},                          // a cut-off sequence ends the text
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertUTF8ToGBK(c.utf8), c.gbk) << c.utf8;
}

TEST(GbkConvert, DecoderFailsOnCutOffEscapeAndKeepsTheDecodedPart) {
    std::string out;
    EXPECT_EQ(engine::GBK_to_UTF8("ab\xFF\x9F\x98", out), -1);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(engine::GBK_to_UTF8("\xD6\xD0\x7F\x98", out), -1);
    EXPECT_EQ(out, "\xE4\xB8\xAD");
    EXPECT_EQ(engine::GBK_to_UTF8("", out), -1);
    EXPECT_EQ(engine::GBK_to_UTF8("a\xD6", out), 0);  // a lead left at the end writes nothing
    EXPECT_EQ(out, "a");
    EXPECT_EQ(ConvertGBKToUTF8("x\x80\x87"), "x");
}

// Plain ASCII takes a shortcut: it must answer what the byte-by-byte decoder answers, so an
// ASCII text converts as itself and in front of any other text changes nothing after it.
TEST(GbkConvert, AsciiConvertsAsItselfBeforeAnyText) {
    std::mt19937 random(78);
    auto bytes = [&random](size_t count, int low, int high) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += char(std::uniform_int_distribution<int>(low, high)(random));
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::string ascii = bytes(std::uniform_int_distribution<size_t>(1, 40)(random), 0x00, 0x7E);
        const std::string gbk = bytes(std::uniform_int_distribution<size_t>(1, 12)(random), 0x7F, 0xFE);
        ASSERT_EQ(ConvertGBKToUTF8(ascii), ascii) << round;
        std::string whole, tail;
        const int wholeResult = engine::GBK_to_UTF8(ascii + gbk, whole);
        ASSERT_EQ(wholeResult, engine::GBK_to_UTF8(gbk, tail)) << round;
        ASSERT_EQ(whole, ascii + tail) << round;
    }
    EXPECT_EQ(ConvertGBKToUTF8("ab\x7F" "c"), "ab");  // 0x7F starts an escape, never plain text
}

TEST(GbkConvert, NothingConvertedGivesTheEmptyText) {
    EXPECT_EQ(ConvertUTF8ToGBK("\xF1\x80\x80\x80"), "");
    EXPECT_EQ(ConvertUTF8ToGBK(""), "");
    EXPECT_EQ(ConvertGBKToUTF8("\x81\x30"), "");  // an unmapped pair
    EXPECT_EQ(ConvertGBKToUTF8(""), "");
}

TEST(GbkConvert, PassThroughAnswersTheInput) {
    const std::string input("\xF1\x80\x80\x80\x7F\xE4\xB8\xAD", 8);
    engine::SetUTF8ToGBKPassThrough(true);
    EXPECT_EQ(ConvertUTF8ToGBK(input), input);
    engine::SetUTF8ToGBKPassThrough(false);
    EXPECT_EQ(ConvertUTF8ToGBK(input), "\xD6\xD0");
}

TEST(GbkConvert, IsChineseGbk) {
    struct Case {
        std::string text;
        bool chinese;
    } cases[] = {
        {"ab\xA1\xA1", false},        // an ideographic space only
        {"a\xB0\xA1", true},
        {"\x81\x40", true},
        {"\xAA\x40", true},
        {"abc\xB0", false},           // a lead as the very last byte is not examined
        {"\xFF\xB0\xA1\xB0", false},  // the escape's bytes are no code
        {"\x7F\xB0\xA1", false},
        {"\x80\xB0", false},          // an escape cut off at the end stops there
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::IsChineseGBK(c.text), c.chinese) << c.text;
}

}  // namespace
