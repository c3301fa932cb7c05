/*
 * Encodes a text and paints the symbol into a bit matrix. Bad arguments and failed encoding end in
 * null before any output is created; after that, the dark cells are drawn as squares, and the
 * quiet zone is simply what is left unset.
 */
#include "qrcode/ZXQRCodeWriter.h"

#include <algorithm>

#include "qrcode/ZXQRCodeEncoder.h"

namespace engine::qrcode {

ZXBitMatrix* ZXQRCodeWriter::encode(std::string_view contents, int width, int height, const ZXEncodeHints* hints)
{
    if (contents.empty() || width < 0 || height < 0)
        return nullptr;
    ZXQRCodeErrorCorrectionLevel* level =
        hints && hints->level ? hints->level : ZXQRCodeErrorCorrectionLevel::L();
    int margin = hints ? hints->margin : 4;
    ZXQRCode* code = ZXQRCodeEncoder::encode(contents, level);
    if (!code)
        return nullptr;

    const ZXByteMatrix& symbol = *code->matrix;
    int paddedWidth = symbol.width() + 2 * margin, paddedHeight = symbol.height() + 2 * margin;
    int outWidth = std::max(width, paddedWidth), outHeight = std::max(height, paddedHeight);
    // The output is at least the padded size, so scale is at least 1. For 21 cells, margin 4 and a
    // request of 100, 100 / 29 gives 3, and left becomes (100 - 63) / 2 = 18.
    int scale = std::min(outWidth / paddedWidth, outHeight / paddedHeight);
    int left = (outWidth - symbol.width() * scale) / 2;
    int top = (outHeight - symbol.height() * scale) / 2;

    auto* output = create<ZXBitMatrix>();
    if (!output->init(outWidth, outHeight))
        return nullptr;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            if (symbol.get(x, y) == 1)
                output->setRegion(left + x * scale, top + y * scale, scale, scale);
        }
    }
    return output;
}

}  // namespace engine::qrcode
