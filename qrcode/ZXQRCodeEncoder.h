#pragma once
// Text to QR Code symbol: one segment in the narrowest mode that holds every byte, the
// smallest version that fits, interleaved Reed-Solomon blocks, the mask of least penalty.
#include <string_view>

#include "qrcode/ZXBitArray.h"
#include "qrcode/ZXQRCodeTypes.h"

namespace engine::qrcode {

struct ZXQRCodeEncoder {
    // Null when the text cannot be encoded (too long, a byte that does not fit, a size check).
    static ZXQRCode* encode(std::string_view contents, ZXQRCodeErrorCorrectionLevel* level);

    static ZXQRCodeMode* chooseMode(std::string_view contents);
    // The 45-character set's code of c, -1 outside it.
    static int alphanumericCode(unsigned char c);
    static bool appendNumericBytes(std::string_view contents, ZXBitArray& bits);
    static bool appendAlphanumericBytes(std::string_view contents, ZXBitArray& bits);
    static bool appendLengthInfo(int numLetters, const ZXQRCodeVersion& version, const ZXQRCodeMode& mode,
                                 ZXBitArray& bits);
    // The data bytes of every block interleaved, then their correction bytes interleaved.
    static bool interleaveWithECBytes(const ZXBitArray& bits, const ZXQRCodeVersion& version,
                                      const ZXQRCodeErrorCorrectionLevel& level, ZXBitArray& result);
};

}  // namespace engine::qrcode
