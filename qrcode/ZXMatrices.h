#pragma once
// The encoder's grids: a bit matrix for the painted output and a byte matrix for the symbol
// being built (cells -1 empty, 0 light, 1 dark).
#include <cstdint>
#include <vector>

#include "qrcode/ZXObject.h"

namespace engine::qrcode {

// Bit (x, y) lives in word y * rowSize + x / 32 at bit x % 32.
class ZXBitMatrix : public ZXObject {
public:
    // False unless both sides are at least 1.
    bool init(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool get(int x, int y) const { return (m_bits[y * m_rowSize + x / 32] >> (x % 32)) & 1; }
    // False unless the region has a positive size and lies inside the matrix.
    bool setRegion(int left, int top, int width, int height);

private:
    int m_width = 0;
    int m_height = 0;
    int m_rowSize = 0;
    std::vector<uint32_t> m_bits;
};

class ZXByteMatrix : public ZXObject {
public:
    ZXByteMatrix(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int8_t get(int x, int y) const { return m_rows[y][x]; }
    void set(int x, int y, int8_t value) { m_rows[y][x] = value; }
    void clear(int8_t value);

private:
    int m_width;
    int m_height;
    std::vector<std::vector<int8_t>> m_rows;
};

}  // namespace engine::qrcode
