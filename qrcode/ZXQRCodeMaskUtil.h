#pragma once
// The eight data masks and the penalty that picks among them.
#include "qrcode/ZXMatrices.h"

namespace engine::qrcode {

struct ZXQRCodeMaskUtil {
    // Whether mask pattern mask inverts the data cell at column x, row y.
    static bool dataMaskBit(int mask, int x, int y);

    static int applyMaskPenaltyRule1(const ZXByteMatrix& matrix);  // runs of five or more
    static int applyMaskPenaltyRule2(const ZXByteMatrix& matrix);  // 2 x 2 blocks
    static int applyMaskPenaltyRule3(const ZXByteMatrix& matrix);  // finder-like patterns
    static int applyMaskPenaltyRule4(const ZXByteMatrix& matrix);  // dark balance
    static int penalty(const ZXByteMatrix& matrix);
};

}  // namespace engine::qrcode
