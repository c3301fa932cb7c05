/*
 * Encodes a text as a QR symbol and paints it into the caller's pixels, one matrix cell per pixel.
 * Level and margin go to the writer through the shared hints object, and the writer answers with a
 * bit matrix owned by the object registry. The matrix therefore has to be read completely before
 * the registry is released.
 */
#include "qrcode/QRCodeUtil.h"

#include <cstring>

#include "qrcode/ZXQRCodeWriter.h"

namespace engine::qrcode {
namespace {

ZXQRCodeErrorCorrectionLevel* levelOf(int level)
{
    switch (level) {
    case 0: return ZXQRCodeErrorCorrectionLevel::L();
    case 1: return ZXQRCodeErrorCorrectionLevel::M();
    case 2: return ZXQRCodeErrorCorrectionLevel::Q();
    default: return ZXQRCodeErrorCorrectionLevel::H();
    }
}

// Writes the four bytes one by one, so the result does not depend on the machine's byte order:
// colour 0x11223344 is stored as 11 44 33 22.
void paint(uint8_t* pixel, uint32_t colour)
{
    pixel[0] = static_cast<uint8_t>(colour >> 24);
    pixel[1] = static_cast<uint8_t>(colour);
    pixel[2] = static_cast<uint8_t>(colour >> 8);
    pixel[3] = static_cast<uint8_t>(colour >> 16);
}

}  // namespace

int GenerateQRCode(std::string_view text, int width, int height, uint8_t* output, uint32_t lightColour,
                   uint32_t darkColour, int bitsPerPixel, int level)
{
    // The text is checked before the buffer, so an empty text with a null buffer answers
    // kQRCodeEmptyText.
    if (text.empty())
        return kQRCodeEmptyText;
    if (!output)
        return kQRCodeNoBuffer;
    // The clearing comes before the encoding, so a text that cannot be encoded leaves a zeroed
    // buffer behind. The sign test keeps negative sizes from turning into huge counts in the
    // casts.
    if (width > 0 && height > 0 && bitsPerPixel > 0)
        memset(output, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bitsPerPixel / 8);

    // The hints are shared within a generation, so both fields are set on each call instead of
    // relying on earlier values.
    ZXEncodeHints* hints = ZXEncodeHints::shared();
    hints->level = levelOf(level);
    hints->margin = 0;
    ZXBitMatrix* matrix = ZXQRCodeWriter::encode(text, width, height, hints);
    if (!matrix)
        return kQRCodeCannotEncode;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            paint(output + (static_cast<std::size_t>(y) * width + x) * 4, matrix->get(x, y) ? darkColour : lightColour);
    }
    // Deletes the matrix, the hints and the level object; no pointer obtained above may be used
    // after this.
    releaseRegistry();
    return kQRCodeOk;
}

}  // namespace engine::qrcode
