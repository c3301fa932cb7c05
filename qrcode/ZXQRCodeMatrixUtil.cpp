/*
 * Fills a matrix in stages that depend on their order. buildMatrix first sets each cell to -1,
 * meaning free; the fixed patterns, format bits and version bits then claim their cells, and the
 * data bits flow into whatever is still -1. A stage moved behind embedDataBits would overwrite
 * data, and a cell left unclaimed before it would be taken for data. The format and version bits
 * are each written twice, at separate places in the symbol.
 */
#include "qrcode/ZXQRCodeMatrixUtil.h"

#include <algorithm>
#include <cstdlib>

#include "qrcode/ZXQRCodeMaskUtil.h"

namespace engine::qrcode {
namespace {

constexpr int kTypeInfoPoly = 0x537;
constexpr int kTypeInfoMask = 0x5412;
constexpr int kVersionInfoPoly = 0x1F25;

// The format bits around the top-left finder, least significant first, as (column, row).
constexpr int kTypeInfoCoordinates[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
                                             {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};

int highestBit(int value)
{
    // The position of the top set bit counted from one, and 0 for zero: 0x537 gives 11.
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// value followed by the remainder of its division by poly.
int withBchCode(int value, int poly)
{
    int polyBits = highestBit(poly);
    // Makes room below value for a remainder one bit shorter than poly.
    int remainder = value << (polyBits - 1);
    // Each XOR clears the top bit, until the rest is shorter than poly. For version 7, 0x7000 has
    // 15 bits and poly 13, so poly << 2 = 0x7C94 is applied once and leaves 0x0C94; the result is
    // 0x7C94.
    while (highestBit(remainder) >= polyBits)
        remainder ^= poly << (highestBit(remainder) - polyBits);
    return (value << (polyBits - 1)) | remainder;
}

bool isEmpty(const ZXByteMatrix& matrix, int x, int y) { return matrix.get(x, y) == -1; }

// A finder pattern with its light separator, the 8 x 8 corner clipped to the matrix.
void embedPositionDetection(ZXByteMatrix& matrix, int left, int top)
{
    int size = matrix.width();
    for (int y = top - 1; y <= top + 7; ++y) {
        for (int x = left - 1; x <= left + 7; ++x) {
            if (x < 0 || y < 0 || x >= size || y >= size)
                continue;
            int dx = x - left, dy = y - top;
            bool inside = dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6;
            // Distance from the centre in square rings: 0 and 1 form the dark 3 x 3 core, 2 is the
            // light ring and 3 the dark border.
            int ring = inside ? std::max(std::abs(dx - 3), std::abs(dy - 3)) : -1;
            matrix.set(x, y, inside && ring != 2 ? 1 : 0);
        }
    }
}

void embedAlignment(ZXByteMatrix& matrix, int centreX, int centreY)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            matrix.set(centreX + dx, centreY + dy, std::max(std::abs(dx), std::abs(dy)) != 1 ? 1 : 0);
    }
}

void embedBasicPatterns(const ZXQRCodeVersion& version, ZXByteMatrix& matrix)
{
    int size = matrix.width();
    embedPositionDetection(matrix, 0, 0);
    embedPositionDetection(matrix, size - 7, 0);
    embedPositionDetection(matrix, 0, size - 7);
    // A fixed dark cell just above the lower copy of the format bits, which starts at row size -
    // 7.
    matrix.set(8, size - 8, 1);
    if (version.number() >= 2) {
        for (int y : version.alignmentPatternCentres()) {
            for (int x : version.alignmentPatternCentres()) {
                // Centres that fall on a finder are already filled and get no pattern. The timing
                // lines must wait until after this loop: drawn earlier, they would fill the
                // centres on row and column 6 and suppress those patterns.
                if (isEmpty(matrix, x, y))
                    embedAlignment(matrix, x, y);
            }
        }
    }
    for (int i = 8; i < size - 8; ++i) {
        int8_t dark = (i % 2 == 0) ? 1 : 0;
        if (isEmpty(matrix, i, 6))
            matrix.set(i, 6, dark);
        if (isEmpty(matrix, 6, i))
            matrix.set(6, i, dark);
    }
}

void embedTypeInfo(const ZXQRCodeErrorCorrectionLevel& level, int maskPattern, ZXByteMatrix& matrix)
{
    int bits = ZXQRCodeMatrixUtil::typeInfoBits(level, maskPattern);
    int size = matrix.width();
    for (int i = 0; i < 15; ++i) {
        int8_t bit = (bits >> i) & 1;
        matrix.set(kTypeInfoCoordinates[i][0], kTypeInfoCoordinates[i][1], bit);
        // The second copy runs leftwards along row 8 from the right edge for bits 0 to 7, then
        // down column 8 to the bottom edge for bits 8 to 14.
        if (i < 8)
            matrix.set(size - 1 - i, 8, bit);
        else
            matrix.set(8, size - 7 + (i - 8), bit);
    }
}

void embedVersionInfo(const ZXQRCodeVersion& version, ZXByteMatrix& matrix)
{
    if (version.number() < 7)
        return;
    int bits = ZXQRCodeMatrixUtil::versionInfoBits(version.number());
    int size = matrix.width();
    int index = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j, ++index) {
            int8_t bit = (bits >> index) & 1;
            // The two copies mirror each other across the diagonal. Bit 0 lands at column 0, row
            // size - 11, and bit 17 at column 5, row size - 9.
            matrix.set(i, size - 11 + j, bit);
            matrix.set(size - 11 + j, i, bit);
        }
    }
}

bool embedDataBits(const ZXBitArray& dataBits, int maskPattern, ZXByteMatrix& matrix)
{
    int size = matrix.width();
    int bitIndex = 0, direction = -1;
    int y = size - 1;
    for (int x = size - 1; x > 0; x -= 2) {
        // Stepping from an even size - 1 reaches 6 exactly; moving to 5 makes the remaining pairs
        // 5-4, 3-2 and 1-0.
        if (x == 6)
            x = 5;  // the vertical timing pattern
        for (; y >= 0 && y < size; y += direction) {
            for (int i = 0; i < 2; ++i) {
                int column = x - i;
                if (!isEmpty(matrix, column, y))
                    continue;
                // The size test comes first, so bitIndex stops at the end of the data. Cells left
                // over take 0 and are still masked below.
                bool bit = bitIndex < dataBits.size() && dataBits.get(bitIndex++);
                if (ZXQRCodeMaskUtil::dataMaskBit(maskPattern, column, y))
                    bit = !bit;
                matrix.set(column, y, bit ? 1 : 0);
            }
        }
        direction = -direction;
        // The inner loop leaves y one step outside the matrix. After an upward pass y is -1, and
        // this brings it to 0 for the way down.
        y += direction;
    }
    return bitIndex == dataBits.size();
}

}  // namespace

int ZXQRCodeMatrixUtil::typeInfoBits(const ZXQRCodeErrorCorrectionLevel& level, int maskPattern)
{
    // The two level bits sit above the three mask bits. Level M with mask 0 gives the value 0,
    // whose code is also 0, so the XOR alone keeps the format area from being all light.
    return withBchCode((level.bits() << 3) | maskPattern, kTypeInfoPoly) ^ kTypeInfoMask;
}

int ZXQRCodeMatrixUtil::versionInfoBits(int version) { return withBchCode(version, kVersionInfoPoly); }

bool ZXQRCodeMatrixUtil::buildMatrix(const ZXBitArray& dataBits, const ZXQRCodeErrorCorrectionLevel& level,
                                     const ZXQRCodeVersion& version, int maskPattern, ZXByteMatrix& matrix)
{
    matrix.clear(-1);
    embedBasicPatterns(version, matrix);
    embedTypeInfo(level, maskPattern, matrix);
    embedVersionInfo(version, matrix);
    return embedDataBits(dataBits, maskPattern, matrix);
}

}  // namespace engine::qrcode
