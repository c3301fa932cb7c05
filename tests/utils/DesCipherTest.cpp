/*
 * Checks DES from the single block up to text helpers. A block is enciphered with a key schedule;
 * the cipher layer above it adds modes, padding and argument checks through create, init, update,
 * final and free; the text helpers turn a string into upper-case hex and back. Known values pin
 * the first two levels, while the text level is checked by round trips. The failure tests also fix
 * which error code comes back and that the text helpers leave the caller's string as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/DesBlock.h"
#include "utils/DesCipher.h"
#include "utils/DesText.h"
#include "utils/HexText.h"

namespace engine {
namespace {

// Malformed hex marks the test as failed but does not stop it.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    EXPECT_TRUE(HexToBytes(hex, bytes));
    return bytes;
}

// Borrows the string's memory, so the string must outlive the use of the pointer.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Runs the layer step by step with the given mode; answers the first failing code.
int runLayer(int cipher, int direction, const std::string& key, const std::string& iv, unsigned flags,
             const std::string& input, std::string& output) {
    CipherContext* context = nullptr;
    int code = CipherContextCreate(cipher, &context);
    if (code != kCipherOk) return code;
    // An empty iv is passed on as null, which stands for no initialisation vector.
    code = CipherInit(context, direction, bytesOf(key), key.size(), iv.empty() ? nullptr : bytesOf(iv), flags);
    // Padding adds at most one block of 8 bytes, so 16 spare bytes are enough.
    std::vector<uint8_t> out(input.size() + 16);
    size_t updated = 0, finished = 0;
    if (code == kCipherOk) code = CipherUpdate(context, bytesOf(input), input.size(), out.data(), out.size(), &updated);
    // The final step writes right behind what the update produced; the two lengths together are
    // the size of the result.
    if (code == kCipherOk) code = CipherFinal(context, out.data() + updated, out.size() - updated, &finished);
    // Reached after a failed step as well, so the context is released on each path once it has
    // been created.
    CipherContextFree(context);
    output.assign(reinterpret_cast<char*>(out.data()), updated + finished);
    return code;
}

TEST(DesBlock, MatchesTheStandardsWorkedExample) {
    const std::string key = fromHex("133457799BBCDFF1");
    const std::string plain = fromHex("0123456789ABCDEF");
    DesKeySchedule schedule;
    // One schedule serves both directions; decryption needs no separate key setup.
    desSetKey(schedule, bytesOf(key));
    uint8_t cipher[8], back[8];
    desEncryptBlock(schedule, bytesOf(plain), cipher);
    EXPECT_EQ(BytesToHexUpper(cipher, 8), "85E813540F0AB405");
    desDecryptBlock(schedule, cipher, back);
    EXPECT_EQ(BytesToHexUpper(back, 8), "0123456789ABCDEF");
}

TEST(DesCipher, ModesMatchOpenSsl) {
    std::string out;
    // Values from `openssl enc` with the same keys and modes.
    ASSERT_EQ(runLayer(kCipherDes, kCipherEncrypt, "12345678", "", kCipherPadding | kCipherEcb, "hello world", out), 0);
    EXPECT_EQ(BytesToHexUpper(out), "28DBA02EB5F6DD475D82E3681C83BB77");
    const std::string iv = fromHex("0001020304050607");
    // Without the ECB flag the blocks are chained from the iv. The 19 bytes are padded to 24,
    // hence 48 hex digits.
    ASSERT_EQ(runLayer(kCipherDes, kCipherEncrypt, "12345678", iv, kCipherPadding, "The quick brown fox", out), 0);
    EXPECT_EQ(BytesToHexUpper(out), "1AD8C2D89341DE55278700DFFCBF8222BFC7523E83F20438");
    std::string plain;
    ASSERT_EQ(runLayer(kCipherDes, kCipherDecrypt, "12345678", iv, kCipherPadding, out, plain), 0);
    EXPECT_EQ(plain, "The quick brown fox");
    const std::string key3 = fromHex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    // Exactly one block and no padding flag, so the output stays at 8 bytes. Triple DES takes a
    // 24-byte key.
    ASSERT_EQ(runLayer(kCipherTripleDes, kCipherEncrypt, key3, "", kCipherEcb, "The quic", out), 0);
    EXPECT_EQ(BytesToHexUpper(out), "1CCF23869D09333E");
    ASSERT_EQ(runLayer(kCipherTripleDes, kCipherDecrypt, key3, "", kCipherEcb, out, plain), 0);
    EXPECT_EQ(plain, "The quic");
}

TEST(DesCipher, RefusesBadArgumentsAndPartialBlocks) {
    std::string out;
    EXPECT_EQ(runLayer(3, kCipherEncrypt, "12345678", "", kCipherEcb, "x", out), kCipherBadArgument);
    EXPECT_EQ(runLayer(kCipherTripleDes, kCipherEncrypt, "12345678", "", kCipherEcb, "x", out), kCipherBadArgument);
    // Five bytes do not fill a block, and without padding nothing may complete it.
    EXPECT_EQ(runLayer(kCipherDes, kCipherEncrypt, "12345678", "", kCipherEcb, "12345", out), kCipherBadArgument);
    // Padded text has at least one block, so empty input cannot be deciphered with padding on.
    EXPECT_EQ(runLayer(kCipherDes, kCipherDecrypt, "12345678", "", kCipherEcb | kCipherPadding, "", out),
              kCipherBadArgument);
    size_t length = 0;
    uint8_t buffer[8];
    // Eight bytes plus padding need 16, but the buffer holds 8. The call fails and still reports
    // the needed size through length.
    EXPECT_EQ(CipherCrypt(kCipherEncrypt, bytesOf(std::string("12345678")), 8, nullptr,
                          bytesOf(std::string("12345678")), 8, buffer, sizeof buffer, &length),
              kCipherBufferTooSmall);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(CipherCrypt(kCipherEncrypt, nullptr, 8, nullptr, buffer, 1, buffer, 8, nullptr), kCipherBadArgument);
}

TEST(DesCipher, OutputSizes) {
    const unsigned padded = kCipherPadding | kCipherEcb;
    // Padding always adds 1 to 8 bytes, so empty input takes a block and 8 bytes take two. The
    // other cases round up to whole blocks.
    EXPECT_EQ(CipherOutputSize(kCipherEncrypt, kCipherDes, padded, 0), 8u);
    EXPECT_EQ(CipherOutputSize(kCipherEncrypt, kCipherDes, padded, 5), 8u);
    EXPECT_EQ(CipherOutputSize(kCipherEncrypt, kCipherDes, padded, 8), 16u);
    EXPECT_EQ(CipherOutputSize(kCipherDecrypt, kCipherDes, padded, 9), 16u);
    EXPECT_EQ(CipherOutputSize(kCipherEncrypt, kCipherDes, kCipherEcb, 9), 16u);
}

TEST(DesText, EncryptsToUpperHexAndDecryptsBack) {
    struct Case {
        std::string text;
        size_t hexLength;
    };
    // The hex length is 16 digits for each block: 5 bytes fill one block, 8 need two and 16 need
    // three. The text with a zero byte inside shows that lengths count, not terminators.
    for (const Case& c : {Case{"abcde", 16}, Case{"abcdefgh", 32}, Case{std::string(16, 'q'), 48},
                          Case{std::string("a\0b", 3), 16}}) {
        std::string hex;
        ASSERT_EQ(DesEncryptToHex(c.text, hex, "secret!!", ""), kCipherOk) << c.text;
        EXPECT_EQ(hex.size(), c.hexLength);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        const std::string bytes = fromHex(hex);
        std::string plain;
        ASSERT_EQ(DesDecryptBytes(bytesOf(bytes), bytes.size(), plain, "secret!!", ""), kCipherOk);
        EXPECT_EQ(plain, c.text);
    }
}

TEST(DesText, FailuresLeaveTheOutputAlone) {
    std::string out = "untouched";
    EXPECT_EQ(DesEncryptToHex("", out, "12345678", ""), kCipherBufferTooSmall);
    // The key must have exactly 8 bytes: 7 and 9 are both refused, neither filled up nor cut.
    EXPECT_EQ(DesEncryptToHex("text", out, "1234567", ""), kCipherBadArgument);
    EXPECT_EQ(DesEncryptToHex("text", out, "123456789", ""), kCipherBadArgument);
    EXPECT_EQ(DesDecryptBytes(nullptr, 0, out, "12345678", ""), kCipherBadArgument);
    const std::string nine(9, 'x');
    EXPECT_EQ(DesDecryptBytes(bytesOf(nine), 9, out, "12345678", ""), kCipherBufferTooSmall);
    EXPECT_EQ(out, "untouched");
}

TEST(DesText, BadPaddingIsRefused) {
    // Plain blocks enciphered without padding, so their last byte is whatever we choose.
    for (const std::string& block : {std::string("ABCDEFG\0", 8), std::string("ABCDEFG\x09", 8),
                                     std::string("ABCDE\x03\x02\x03", 8)}) {
        std::string cipher;
        ASSERT_EQ(runLayer(kCipherDes, kCipherEncrypt, "12345678", "", kCipherEcb, block, cipher), 0);
        std::string out = "untouched";
        // The last byte gives the number of padding bytes and must be 1 to 8, which rules out 0
        // and 9. In the third block the count of 3 is allowed, but the middle one of the three
        // bytes is 2, so the whole run is checked.
        EXPECT_EQ(DesDecryptBytes(bytesOf(cipher), cipher.size(), out, "12345678", ""), kCipherBadPadding);
        EXPECT_EQ(out, "untouched");
    }
}

TEST(HexText, ConvertsBothWays) {
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    const std::string bytes("\x00\x7f\x80\xff\xab", 5);
    EXPECT_EQ(BytesToHexUpper(bytes), "007F80FFAB");
    std::string back;
    ASSERT_TRUE(HexToBytes("007f80FFab", back));
    EXPECT_EQ(back, bytes);
    back = "kept";
    EXPECT_FALSE(HexToBytes("ABC", back));
    // The first digit is valid and the second is not; even then no partial result reaches the
    // output.
    EXPECT_FALSE(HexToBytes("0G", back));
    EXPECT_EQ(back, "kept");
}

}  // namespace
}  // namespace engine
