#pragma once
// The 40 QR Code versions: alignment pattern centres and error-correction block structure per
// level, as the standard tables give them.
#include <vector>

#include "qrcode/ZXObject.h"

namespace engine::qrcode {

class ZXQRCodeErrorCorrectionLevel;

struct ZXQRCodeECB {
    int count;
    int dataCodewords;
};

struct ZXQRCodeECBlocks {
    int ecCodewordsPerBlock;
    std::vector<ZXQRCodeECB> blocks;  // one or two groups, the shorter blocks first

    int numBlocks() const;
    int totalECCodewords() const { return ecCodewordsPerBlock * numBlocks(); }
};

class ZXQRCodeVersion : public ZXObject {
public:
    ZXQRCodeVersion(int number, std::vector<int> alignmentCentres, std::vector<ZXQRCodeECBlocks> blocksLMQH);

    // Versions 1 to 40; null for any other number.
    static ZXQRCodeVersion* versionForNumber(int number);

    int number() const { return m_number; }
    int dimension() const { return 17 + 4 * m_number; }
    const std::vector<int>& alignmentPatternCentres() const { return m_alignment; }
    int totalCodewords() const { return m_totalCodewords; }
    const ZXQRCodeECBlocks& ecBlocksForLevel(const ZXQRCodeErrorCorrectionLevel& level) const;

private:
    int m_number;
    std::vector<int> m_alignment;
    std::vector<ZXQRCodeECBlocks> m_blocks;  // L, M, Q, H
    int m_totalCodewords;
};

}  // namespace engine::qrcode
