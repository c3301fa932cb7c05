#pragma once
// A symbol scaled into a bit matrix of at least the asked size: centred, by the largest whole
// factor that fits, never cropped (a smaller request gives a larger matrix).
#include <string_view>

#include "qrcode/ZXMatrices.h"
#include "qrcode/ZXQRCodeTypes.h"

namespace engine::qrcode {

struct ZXQRCodeWriter {
    // Null for empty contents, a negative size or a text that cannot be encoded. Without hints
    // the level is L and the margin 4 modules.
    static ZXBitMatrix* encode(std::string_view contents, int width, int height, const ZXEncodeHints* hints);
};

}  // namespace engine::qrcode
