#pragma once
// A growable sequence of bits; bit k lives in word k / 32 at bit k % 32.
#include <cstdint>
#include <vector>

#include "qrcode/ZXObject.h"

namespace engine::qrcode {

class ZXBitArray : public ZXObject {
public:
    int size() const { return m_size; }
    int sizeInBytes() const { return (m_size + 7) / 8; }
    int wordCount() const { return static_cast<int>(m_bits.size()); }
    bool get(int k) const { return (m_bits[k / 32] >> (k % 32)) & 1; }

    void appendBit(bool bit);
    // The low numBits bits of value, most significant first; false for more than 32 bits.
    bool appendBits(uint32_t value, int numBits);
    void appendBitArray(const ZXBitArray& other);
    // False when the two differ in word length.
    bool xorWith(const ZXBitArray& other);
    // numBytes bytes from bitOffset on, the first bit of each the most significant.
    void toBytes(int bitOffset, uint8_t* bytes, int numBytes) const;

private:
    void ensureCapacity(int bits);

    int m_size = 0;
    std::vector<uint32_t> m_bits;
};

}  // namespace engine::qrcode
