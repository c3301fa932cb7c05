/*
 * Holds the two grids of the encoder, one packed into 32-bit words and one with a signed byte per
 * cell. The bit matrix has no cells until init succeeds, while the byte matrix is sized by its
 * constructor.
 */
#include "qrcode/ZXMatrices.h"

namespace engine::qrcode {

bool ZXBitMatrix::init(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    m_width = width;
    m_height = height;
    // Each row starts on a new word, so a width of 33 takes 2 words a row.
    m_rowSize = (width + 31) / 32;
    m_bits.assign(static_cast<std::size_t>(m_rowSize) * height, 0);
    return true;
}

bool ZXBitMatrix::setRegion(int left, int top, int width, int height)
{
    if (left < 0 || top < 0 || width < 1 || height < 1)
        return false;
    // The bounds are checked before anything is written, so a refused region changes nothing.
    int right = left + width, bottom = top + height;
    if (right > m_width || bottom > m_height)
        return false;
    for (int y = top; y < bottom; ++y) {
        // Bits are only set, never cleared, so regions may overlap. In a 40-wide matrix, x 31 is
        // bit 31 of a row's first word and x 32 is bit 0 of the second.
        for (int x = left; x < right; ++x)
            m_bits[y * m_rowSize + x / 32] |= 1u << (x % 32);
    }
    return true;
}

// Cells start at 0, which means light; a grid of empty cells needs clear(-1).
ZXByteMatrix::ZXByteMatrix(int width, int height)
    : m_width(width), m_height(height), m_rows(height, std::vector<int8_t>(width, 0))
{
}

void ZXByteMatrix::clear(int8_t value)
{
    for (auto& row : m_rows)
        row.assign(m_width, value);
}

}  // namespace engine::qrcode
