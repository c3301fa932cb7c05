/*
 * Turns text into a finished symbol matrix in one pass from mode to mask. The text is first packed
 * into data bits, whose length decides the version; then mode, count and data are joined, padded
 * to the version's capacity and mixed with correction bytes. Masks are tried on the resulting bits
 * and the best one is drawn. Each intermediate object belongs to the registry, so a step that
 * fails simply answers null, and the result is valid only until the registry is released.
 */
#include "qrcode/ZXQRCodeEncoder.h"

#include <climits>
#include <vector>

#include "qrcode/ZXQRCodeMaskUtil.h"
#include "qrcode/ZXQRCodeMatrixUtil.h"
#include "qrcode/ZXReedSolomonEncoder.h"

namespace engine::qrcode {
namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool appendBytes(std::string_view contents, const ZXQRCodeMode& mode, ZXBitArray& bits)
{
    if (mode == *ZXQRCodeMode::numeric())
        return ZXQRCodeEncoder::appendNumericBytes(contents, bits);
    if (mode == *ZXQRCodeMode::alphanumeric())
        return ZXQRCodeEncoder::appendAlphanumericBytes(contents, bits);
    for (char c : contents)
        bits.appendBits(static_cast<unsigned char>(c), 8);
    return true;
}

// What remains of a symbol's bytes after error correction: version 1 at level L has 26, of which 7
// correct errors, leaving 19.
int dataCapacityBytes(const ZXQRCodeVersion& version, const ZXQRCodeErrorCorrectionLevel& level)
{
    return version.totalCodewords() - version.ecBlocksForLevel(level).totalECCodewords();
}

// Tries versions in ascending order, so the first that fits is the smallest. Bits are rounded up
// to bytes: 41 bits need 6.
ZXQRCodeVersion* chooseVersion(int numInputBits, const ZXQRCodeErrorCorrectionLevel& level)
{
    for (int number = 1; number <= 40; ++number) {
        ZXQRCodeVersion* version = ZXQRCodeVersion::versionForNumber(number);
        if (dataCapacityBytes(*version, level) >= (numInputBits + 7) / 8)
            return version;
    }
    return nullptr;
}

// Fills the data to exactly the capacity. With 19 bytes of room, 41 bits get 4 zero bits, then 3
// more to reach 6 whole bytes, then 13 padding bytes that alternate from 0xEC.
bool terminateBits(int numDataBytes, ZXBitArray& bits)
{
    int capacity = numDataBytes * 8;
    if (bits.size() > capacity)
        return false;
    // The terminator is cut short when room runs out: 150 bits of 152 get only two zeros.
    for (int i = 0; i < 4 && bits.size() < capacity; ++i)
        bits.appendBit(false);
    if (int partial = bits.size() % 8)
        bits.appendBits(0, 8 - partial);
    for (int i = 0; bits.sizeInBytes() < numDataBytes; ++i)
        bits.appendBits(i % 2 == 0 ? 0xEC : 0x11, 8);
    return bits.size() == capacity;
}

// Draws and scores the symbol with each of the eight masks. Only a strictly lower penalty replaces
// the best, so on a tie the lower mask number wins. Afterwards the matrix still shows the last
// mask tried, not necessarily the chosen one.
int chooseMaskPattern(const ZXBitArray& bits, const ZXQRCodeErrorCorrectionLevel& level,
                      const ZXQRCodeVersion& version, ZXByteMatrix& matrix)
{
    int best = -1, bestPenalty = INT_MAX;
    for (int mask = 0; mask < 8; ++mask) {
        if (!ZXQRCodeMatrixUtil::buildMatrix(bits, level, version, mask, matrix))
            return -1;
        int penalty = ZXQRCodeMaskUtil::penalty(matrix);
        if (penalty < bestPenalty) {
            bestPenalty = penalty;
            best = mask;
        }
    }
    return best;
}

}  // namespace

// Digits give 0 to 9, capitals 10 to 35 and the listed signs 36 to 44, so 'A' is 10 and ':' is 44.
// Lower-case letters are outside the set.
int ZXQRCodeEncoder::alphanumericCode(unsigned char c)
{
    static const char kOthers[] = " $%*+-./:";
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Stops at the string's terminator, so a zero byte in the text gives -1 and not a code.
    for (int i = 0; kOthers[i]; ++i) {
        if (kOthers[i] == c)
            return 36 + i;
    }
    return -1;
}

// A single byte outside the 45-character set settles on byte mode at once: "12" is numeric, "12A"
// alphanumeric, "12a" byte. Empty text also answers byte mode.
ZXQRCodeMode* ZXQRCodeEncoder::chooseMode(std::string_view contents)
{
    bool hasNumeric = false, hasAlphanumeric = false;
    for (char ch : contents) {
        auto c = static_cast<unsigned char>(ch);
        if (isDigit(c))
            hasNumeric = true;
        else if (alphanumericCode(c) >= 0)
            hasAlphanumeric = true;
        else
            return ZXQRCodeMode::byte();
    }
    if (hasAlphanumeric)
        return ZXQRCodeMode::alphanumeric();
    if (hasNumeric)
        return ZXQRCodeMode::numeric();
    return ZXQRCodeMode::byte();
}

// Packs three digits into 10 bits, with a rest of two in 7 or one in 4: "12345" becomes 123 and
// 45, 17 bits in all. The width tells how many digits there were, so leading zeros survive. On
// false, groups appended before the bad byte stay in bits.
bool ZXQRCodeEncoder::appendNumericBytes(std::string_view contents, ZXBitArray& bits)
{
    std::size_t i = 0;
    for (; i < contents.size(); i += 3) {
        std::size_t count = std::min<std::size_t>(3, contents.size() - i);
        int value = 0;
        for (std::size_t k = 0; k < count; ++k) {
            auto c = static_cast<unsigned char>(contents[i + k]);
            if (!isDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        bits.appendBits(static_cast<uint32_t>(value), count == 3 ? 10 : count == 2 ? 7 : 4);
    }
    return true;
}

// Packs a pair as first * 45 + second in 11 bits, where the largest value, 2024, fits; a last
// single character takes 6. "AB1" gives 10 * 45 + 11 = 461, then 1.
bool ZXQRCodeEncoder::appendAlphanumericBytes(std::string_view contents, ZXBitArray& bits)
{
    for (std::size_t i = 0; i < contents.size(); i += 2) {
        int first = alphanumericCode(static_cast<unsigned char>(contents[i]));
        if (first < 0)
            return false;
        if (i + 1 == contents.size()) {
            bits.appendBits(static_cast<uint32_t>(first), 6);
            break;
        }
        int second = alphanumericCode(static_cast<unsigned char>(contents[i + 1]));
        if (second < 0)
            return false;
        bits.appendBits(static_cast<uint32_t>(first * 45 + second), 11);
    }
    return true;
}

bool ZXQRCodeEncoder::appendLengthInfo(int numLetters, const ZXQRCodeVersion& version, const ZXQRCodeMode& mode,
                                       ZXBitArray& bits)
{
    int countBits = mode.characterCountBits(version);
    // The count must fit its field: 8 bits hold at most 255. Otherwise the high bits would be cut
    // off unnoticed.
    if (numLetters >= (1 << countBits))
        return false;
    return bits.appendBits(static_cast<uint32_t>(numLetters), countBits);
}

// Splits the data into the version's blocks, computes correction bytes for each, and writes both
// kinds column by column. Version 5 at level Q has two blocks of 15 data bytes and two of 16, each
// with 18 correction bytes: 62 + 72 = 134. The result must start empty, as its total size is
// checked at the end.
bool ZXQRCodeEncoder::interleaveWithECBytes(const ZXBitArray& bits, const ZXQRCodeVersion& version,
                                            const ZXQRCodeErrorCorrectionLevel& level, ZXBitArray& result)
{
    const ZXQRCodeECBlocks& layout = version.ecBlocksForLevel(level);
    int numDataBytes = dataCapacityBytes(version, level);
    if (bits.sizeInBytes() != numDataBytes)
        return false;
    auto* encoder = create<ZXReedSolomonEncoder>(ZXGenericGF::qrCodeField256());
    std::vector<std::vector<int>> dataBlocks, ecBlocks;
    std::size_t maxData = 0;
    int offset = 0;
    for (const ZXQRCodeECB& group : layout.blocks) {
        for (int b = 0; b < group.count; ++b) {
            std::vector<uint8_t> data(group.dataCodewords);
            bits.toBytes(offset * 8, data.data(), group.dataCodewords);
            offset += group.dataCodewords;
            std::vector<int> block(data.begin(), data.end());
            // The added zeros are the room where the encoder leaves its correction bytes, which
            // are then split off into their own list.
            block.resize(data.size() + layout.ecCodewordsPerBlock, 0);
            if (!encoder->encode(block, layout.ecCodewordsPerBlock))
                return false;
            ecBlocks.emplace_back(block.begin() + group.dataCodewords, block.end());
            block.resize(group.dataCodewords);
            maxData = std::max(maxData, block.size());
            dataBlocks.push_back(std::move(block));
        }
    }
    if (offset != numDataBytes)
        return false;
    for (std::size_t i = 0; i < maxData; ++i) {
        for (const auto& block : dataBlocks) {
            // Blocks can differ in data length; a shorter one is skipped once it has run out.
            // Correction bytes need no such test, since each block has the same number.
            if (i < block.size())
                result.appendBits(static_cast<uint32_t>(block[i]), 8);
        }
    }
    for (int i = 0; i < layout.ecCodewordsPerBlock; ++i) {
        for (const auto& block : ecBlocks)
            result.appendBits(static_cast<uint32_t>(block[i]), 8);
    }
    return result.sizeInBytes() == version.totalCodewords();
}

ZXQRCode* ZXQRCodeEncoder::encode(std::string_view contents, ZXQRCodeErrorCorrectionLevel* level)
{
    ZXQRCodeMode* mode = chooseMode(contents);
    auto* header = create<ZXBitArray>();
    header->appendBits(static_cast<uint32_t>(mode->bits()), 4);
    auto* data = create<ZXBitArray>();
    if (!appendBytes(contents, *mode, *data))
        return nullptr;

    // The width of the count field depends on the version, and the version on the total length. So
    // a first choice assumes version 1's width and a second uses the width of that first choice.
    // For 272 bytes at level L, 2180 + 8 bits fit version 10, but its 16-bit count makes 2196
    // bits, 275 bytes, and leads to version 11.
    int fixedBits = header->size() + data->size();
    ZXQRCodeVersion* provisional = chooseVersion(fixedBits + mode->characterCountBits(*ZXQRCodeVersion::versionForNumber(1)), *level);
    if (!provisional)
        return nullptr;
    ZXQRCodeVersion* version = chooseVersion(fixedBits + mode->characterCountBits(*provisional), *level);
    if (!version)
        return nullptr;

    // The data was packed apart because the count stands before it and its width is known only
    // now.
    auto* bits = create<ZXBitArray>();
    bits->appendBitArray(*header);
    if (!appendLengthInfo(static_cast<int>(contents.size()), *version, *mode, *bits))
        return nullptr;
    bits->appendBitArray(*data);
    if (!terminateBits(dataCapacityBytes(*version, *level), *bits))
        return nullptr;

    auto* final = create<ZXBitArray>();
    if (!interleaveWithECBytes(*bits, *version, *level, *final))
        return nullptr;

    auto* code = create<ZXQRCode>();
    code->mode = mode;
    code->level = level;
    code->version = version;
    code->matrix = create<ZXByteMatrix>(version->dimension(), version->dimension());
    code->maskPattern = chooseMaskPattern(*final, *level, *version, *code->matrix);
    // Draws once more with the chosen mask, as the trials left another mask's symbol in the
    // matrix.
    if (code->maskPattern < 0 ||
        !ZXQRCodeMatrixUtil::buildMatrix(*final, *level, *version, code->maskPattern, *code->matrix))
        return nullptr;
    return code;
}

}  // namespace engine::qrcode
