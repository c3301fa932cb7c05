// The encoder's arithmetic and containers: bit arrays, GF(256) polynomials, Reed-Solomon
// bytes and the version table.
#include <gtest/gtest.h>

#include "qrcode/ZXBitArray.h"
#include "qrcode/ZXMatrices.h"
#include "qrcode/ZXQRCodeMatrixUtil.h"
#include "qrcode/ZXQRCodeTypes.h"
#include "qrcode/ZXReedSolomonEncoder.h"

namespace engine::qrcode {
namespace {

class QRSupport : public ::testing::Test {
protected:
    // Besides the polynomials made with create(), the shared field, levels and version table come
    // from the registry, so pointers to them are fetched anew in each test.
    void TearDown() override { releaseRegistry(); }
};

TEST_F(QRSupport, BitArraysAppendMostSignificantFirstAndRefuseMisfits)
{
    ZXBitArray bits;
    EXPECT_TRUE(bits.appendBits(0b101, 3));
    EXPECT_TRUE(bits.appendBits(0xFFFFFFFFu, 32));
    // The refused call adds nothing: the size below stays 3 + 32 = 35.
    EXPECT_FALSE(bits.appendBits(1, 33));
    EXPECT_EQ(bits.size(), 35);
    EXPECT_TRUE(bits.get(0));
    EXPECT_FALSE(bits.get(1));
    EXPECT_TRUE(bits.get(2));
    EXPECT_TRUE(bits.get(34));
    uint8_t bytes[2] = {};
    // Reading starts at bit 1, past the leading 1 of 101, so the output bytes need not line up
    // with the bits as they were appended.
    bits.toBytes(1, bytes, 2);  // 0 1 1 1 1 1 1 1 | 1 1 1 ...
    EXPECT_EQ(bytes[0], 0x7F);
    EXPECT_EQ(bytes[1], 0xFF);

    ZXBitArray oneWord, twoWords;
    oneWord.appendBits(0xF0, 8);
    twoWords.appendBits(0, 32);
    twoWords.appendBit(true);
    // Arrays of 8 and 33 bits do not match and are refused. The later pair has 8 bits each and
    // leaves 0xF0 ^ 0xFF = 0x0F in the receiver.
    EXPECT_FALSE(oneWord.xorWith(twoWords));
    ZXBitArray other;
    other.appendBits(0xFF, 8);
    EXPECT_TRUE(oneWord.xorWith(other));
    oneWord.toBytes(0, bytes, 1);
    EXPECT_EQ(bytes[0], 0x0F);
}

TEST_F(QRSupport, BitMatrixRegionsMustLieInside)
{
    ZXBitMatrix matrix;
    EXPECT_FALSE(matrix.init(0, 5));
    ASSERT_TRUE(matrix.init(40, 3));
    // The arguments are left, top, width and height: this sets columns 30 to 33 of rows 1 and 2,
    // crossing from bit 31 to bit 32 of a row.
    EXPECT_TRUE(matrix.setRegion(30, 1, 4, 2));
    // 38 + 3 passes the width of 40. The region is refused whole, so cell (38, 0), which lies
    // inside, stays clear.
    EXPECT_FALSE(matrix.setRegion(38, 0, 3, 1));
    EXPECT_FALSE(matrix.setRegion(0, 0, 0, 1));
    EXPECT_TRUE(matrix.get(33, 2));
    EXPECT_FALSE(matrix.get(34, 2));
    EXPECT_FALSE(matrix.get(30, 0));
    EXPECT_FALSE(matrix.get(38, 0));
}

TEST_F(QRSupport, FieldAndPolynomials)
{
    ZXGenericGF* field = ZXGenericGF::qrCodeField256();
    // x^8 is 0x100, which the QR field's polynomial 0x11D reduces to 0x100 ^ 0x11D = 0x1D. The
    // powers repeat after 255 steps, so exp(255) is 1 again.
    EXPECT_EQ(field->exp(8), 0x1D);
    EXPECT_EQ(field->exp(255), 1);
    EXPECT_EQ(field->log(0x1D), 8);
    for (int a = 1; a < 256; ++a)
        ASSERT_EQ(field->multiply(a, field->inverse(a)), 1) << a;

    // Coefficients run from the highest power down. Leading zeros are dropped, inner ones stay,
    // and the zero polynomial keeps a single 0 instead of becoming empty.
    struct Case {
        std::vector<int> given, stored;
    } cases[] = {{{0, 0, 5}, {5}}, {{0, 0, 0}, {0}}, {{3, 0, 1}, {3, 0, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(ZXGenericGFPoly(field, c.given).coefficients(), c.stored);

    // (x + 1)(x + 2) = x^2 + 3x + 2; dividing back gives x + 2 and no remainder.
    auto* a = create<ZXGenericGFPoly>(field, std::vector<int>{1, 1});
    auto* b = create<ZXGenericGFPoly>(field, std::vector<int>{1, 2});
    ZXGenericGFPoly* product = a->multiply(b);
    // Coefficients are added by XOR, so the two x terms give 2 ^ 1 = 3.
    EXPECT_EQ(product->coefficients(), (std::vector<int>{1, 3, 2}));
    auto [quotient, remainder] = product->divide(a);
    EXPECT_EQ(quotient->coefficients(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(remainder->isZero());
    // As addition is XOR, a polynomial added to itself cancels to zero.
    EXPECT_EQ(product->addOrSubtract(product)->coefficients(), std::vector<int>{0});
}

// The correction bytes of a codeword make it vanish at a^0 ... a^(n-1).
void expectZeroSyndromes(const std::vector<int>& codeword, int ecBytes)
{
    ZXGenericGF* field = ZXGenericGF::qrCodeField256();
    for (int root = 0; root < ecBytes; ++root) {
        // Horner's scheme from the highest coefficient: multiply by the root, then XOR in the next
        // byte. A result other than 0 means the codeword is not divisible by the generator
        // polynomial.
        int value = 0;
        for (int c : codeword)
            value = field->multiply(value, field->exp(root)) ^ c;
        EXPECT_EQ(value, 0) << "root a^" << root;
    }
}

TEST_F(QRSupport, ReedSolomonBytes)
{
    ZXReedSolomonEncoder encoder(ZXGenericGF::qrCodeField256());
    // The standard's example: 01234567 at version 1-M.
    std::vector<int> word = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    // encode() works in place: the vector holds the data first and room for the correction bytes
    // at its end, here 16 + 10 = 26.
    word.resize(26, 0);
    ASSERT_TRUE(encoder.encode(word, 10));
    EXPECT_EQ(std::vector<int>(word.begin() + 16, word.end()),
              (std::vector<int>{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));

    // Version 1-L: 19 data bytes and 7 correction bytes make the version's 26 codewords.
    std::vector<int> low(26, 0);
    for (int i = 0; i < 19; ++i)
        low[i] = (i * 37 + 11) & 0xFF;
    ASSERT_TRUE(encoder.encode(low, 7));
    EXPECT_EQ(ZXQRCodeVersion::versionForNumber(1)->totalCodewords(), 26);
    expectZeroSyndromes(low, 7);
    // 120 data bytes and 30 correction bytes. The tail starts as 0x5A, not zero, so encode() has
    // to replace what stands there.
    std::vector<int> wide(150, 0x5A);
    ASSERT_TRUE(encoder.encode(wide, 30));
    expectZeroSyndromes(wide, 30);

    // Asking for no correction bytes is refused, and so is asking for 4 of 4, which would leave no
    // data.
    std::vector<int> small(4, 1);
    EXPECT_FALSE(encoder.encode(small, 0));
    EXPECT_FALSE(encoder.encode(small, 4));
}

// Every level of a version has the same codeword count, and that count fills the symbol's
// data cells (up to the 0 to 7 remainder cells).
TEST_F(QRSupport, VersionTableMatchesTheSymbolLayout)
{
    ZXQRCodeErrorCorrectionLevel* levels[] = {ZXQRCodeErrorCorrectionLevel::L(), ZXQRCodeErrorCorrectionLevel::M(),
                                              ZXQRCodeErrorCorrectionLevel::Q(), ZXQRCodeErrorCorrectionLevel::H()};
    EXPECT_EQ(ZXQRCodeVersion::versionForNumber(0), nullptr);
    EXPECT_EQ(ZXQRCodeVersion::versionForNumber(41), nullptr);
    for (int number = 1; number <= 40; ++number) {
        ZXQRCodeVersion* version = ZXQRCodeVersion::versionForNumber(number);
        ASSERT_NE(version, nullptr);
        for (ZXQRCodeErrorCorrectionLevel* level : levels) {
            const ZXQRCodeECBlocks& blocks = version->ecBlocksForLevel(*level);
            // A level may split its blocks into groups of different data length that share one
            // correction length. Version 1-L has one block: 1 * (19 + 7) = 26.
            int total = 0;
            for (const ZXQRCodeECB& group : blocks.blocks)
                total += group.count * (group.dataCodewords + blocks.ecCodewordsPerBlock);
            EXPECT_EQ(total, version->totalCodewords()) << number << level->name();
        }
        // Version 1 has no alignment patterns. Otherwise the last centre lies 7 modules before the
        // symbol's size, 17 + 4n - 7 = 4n + 10, which is 18 for version 2.
        if (number > 1) {
            EXPECT_EQ(version->alignmentPatternCentres().back(), 4 * number + 10) << number;
        }

        ZXByteMatrix matrix(version->dimension(), version->dimension());
        // One byte beyond the exact count is 8 bits, more than the at most 7 remainder cells can
        // take, so over can never fit and buildMatrix() has to refuse it.
        ZXBitArray exact, over;
        for (int i = 0; i < version->totalCodewords(); ++i)
            exact.appendBits(0xA5, 8);
        over.appendBitArray(exact);
        over.appendBits(0, 8);
        EXPECT_TRUE(ZXQRCodeMatrixUtil::buildMatrix(exact, *levels[0], *version, 0, matrix)) << number;
        EXPECT_FALSE(ZXQRCodeMatrixUtil::buildMatrix(over, *levels[0], *version, 0, matrix)) << number;
    }
    EXPECT_EQ(ZXQRCodeVersion::versionForNumber(7)->totalCodewords(), 196);
    EXPECT_EQ(ZXQRCodeVersion::versionForNumber(40)->totalCodewords(), 3706);
}

TEST_F(QRSupport, FormatAndVersionCodes)
{
    // The 15 bits are 5 of level and mask, then 10 check bits, all XORed with 0x5412. M with mask
    // 0 has five zero bits and so shows the bare 0x5412; L with mask 0 gives 0x23D6 ^ 0x5412 =
    // 0x77C4.
    struct Case {
        ZXQRCodeErrorCorrectionLevel* level;
        int mask, bits;
    } cases[] = {{ZXQRCodeErrorCorrectionLevel::M(), 0, 0x5412}, {ZXQRCodeErrorCorrectionLevel::L(), 0, 0x77C4},
                 {ZXQRCodeErrorCorrectionLevel::L(), 4, 0x662F}, {ZXQRCodeErrorCorrectionLevel::Q(), 0, 0x355F},
                 {ZXQRCodeErrorCorrectionLevel::H(), 0, 0x1689}};
    for (const Case& c : cases)
        EXPECT_EQ(ZXQRCodeMatrixUtil::typeInfoBits(*c.level, c.mask), c.bits) << c.level->name() << c.mask;
    // The version number stands above 12 check bits: 0x07C94 >> 12 is 7 and 0x28C69 >> 12 is 40.
    EXPECT_EQ(ZXQRCodeMatrixUtil::versionInfoBits(7), 0x07C94);
    EXPECT_EQ(ZXQRCodeMatrixUtil::versionInfoBits(40), 0x28C69);
}

}  // namespace
}  // namespace engine::qrcode
