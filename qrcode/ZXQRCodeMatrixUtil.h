#pragma once
// Lays a symbol out: function patterns, format and version information, then the data bits
// under a mask.
#include "qrcode/ZXBitArray.h"
#include "qrcode/ZXQRCodeTypes.h"

namespace engine::qrcode {

struct ZXQRCodeMatrixUtil {
    // False unless every data bit found a cell.
    static bool buildMatrix(const ZXBitArray& dataBits, const ZXQRCodeErrorCorrectionLevel& level,
                            const ZXQRCodeVersion& version, int maskPattern, ZXByteMatrix& matrix);
    // The 15 format bits (level and mask, BCH-extended, XORed with 0x5412).
    static int typeInfoBits(const ZXQRCodeErrorCorrectionLevel& level, int maskPattern);
    // The 18 version bits (version, BCH-extended).
    static int versionInfoBits(int version);
};

}  // namespace engine::qrcode
