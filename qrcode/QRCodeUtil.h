#pragma once
// A text painted as a QR Code symbol into a caller's pixel buffer.
#include <cstdint>
#include <string_view>

namespace engine::qrcode {

enum QRCodeResult : int {
    kQRCodeOk = 0,
    kQRCodeNoBuffer = -1,
    kQRCodeEmptyText = -2,
    kQRCodeCannotEncode = -3,
};

// Clears width * height * bitsPerPixel / 8 bytes of output, then paints the top-left width x
// height pixels of the symbol (no quiet zone) at 4 bytes a pixel whatever bitsPerPixel says:
// byte 0 = colour bits 24-31, 1 = bits 0-7, 2 = bits 8-15, 3 = bits 16-23. Level 0, 1, 2
// select L, M, Q, anything else H. The buffer must hold width * height * 4 bytes. Not
// re-entrant: the encoder's state is process-wide (game thread only).
int GenerateQRCode(std::string_view text, int width, int height, uint8_t* output, uint32_t lightColour,
                   uint32_t darkColour, int bitsPerPixel, int level);

}  // namespace engine::qrcode
