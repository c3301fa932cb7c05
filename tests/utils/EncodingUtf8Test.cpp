/*
 * Checks the conversion of single characters between code points, UTF-8 bytes and a packed 32-bit
 * form, and the folding of full-width characters to half-width ones.
 */
#include <gtest/gtest.h>

#include "utils/EncodingUtf8.h"

namespace {

// Follows the old six-byte scheme, so values above U+10FFFF are encoded too. A negative value
// yields no bytes and has nothing to decode back.
TEST(EncodingUtf8, EncodesOneToSixBytes) {
    struct Case {
        int32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7FF, "\xDF\xBF"},
        {0x4E2D, "\xE4\xB8\xAD"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {-1, ""},
    };
    for (const Case& c : cases) {
        unsigned char out[6];
        const int n = engine::EncodeUTF8Char(c.codePoint, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.codePoint;
        if (n == 0) continue;
        uint32_t back;
        EXPECT_EQ(engine::DecodeUTF8Char(out, n, &back), n);
        EXPECT_EQ(back, static_cast<uint32_t>(c.codePoint));
    }
}

TEST(EncodingUtf8, DecodeChecksContinuationBytesAndLength) {
    const unsigned char zhong[] = {0xE4, 0xB8, 0xAD};
    const unsigned char bad[] = {0xE4, 0x41, 0xAD};
    uint32_t cp = 123;
    EXPECT_EQ(engine::DecodeUTF8Char(zhong, 3, &cp), 3);
    EXPECT_EQ(cp, 0x4E2Du);
    // 0x41 is no continuation byte. A failed decode returns 0 and also sets the output to 0.
    EXPECT_EQ(engine::DecodeUTF8Char(bad, 3, &cp), 0);
    EXPECT_EQ(cp, 0u);
    EXPECT_EQ(engine::DecodeUTF8Char(zhong, 0, &cp), 0);
    EXPECT_EQ(engine::DecodeUTF8Char(zhong, 7, &cp), 0);
}

// The result is packed with the first byte lowest. U+FF21 less 0xFEE0 is 0x41, the letter A;
// characters without a half-width form come back as their own packed bytes.
TEST(EncodingUtf8, FullWidthToHalfWidth) {
    struct Case {
        const char* bytes;
        uint32_t packed;
    } cases[] = {
        {"\xEF\xBC\xA1", 'A'},                 // U+FF21
        {"\xE3\x80\x80", ' '},                 // U+3000
        {"\xEF\xBC\x81", '!'},                 // U+FF01
        {"\xEF\xBD\x9E", '~'},                 // U+FF5E
        {"\xEF\xBC\x88", 0x88BCEF},            // U+FF08 stays
        {"\xE4\xB8\xAD", 0xADB8E4},            // not a full-width form
        {"\xEF\x41\xA1", 0xA141EF},            // does not decode
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::FullWidthToHalfWidth(reinterpret_cast<const unsigned char*>(c.bytes)), c.packed) << c.bytes;
}

TEST(EncodingUtf8, PackedCharacters) {
    EXPECT_EQ(engine::packUtf8Char("\xE4\xB8\xAD"), 0xADB8E4u);
    EXPECT_EQ(engine::unpackUtf8Char(0xADB8E4u), "\xE4\xB8\xAD");
    // Zero high bytes are not written out, so a packed ASCII letter unpacks to one byte.
    EXPECT_EQ(engine::unpackUtf8Char('a'), "a");
}

}  // namespace
