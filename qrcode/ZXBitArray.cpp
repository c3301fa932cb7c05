/*
 * Builds bit sequences by appending at the end, on top of 32-bit words filled from their lowest
 * bit. The other append methods go through appendBit, which alone advances the size. Values go in
 * most significant bit first and toBytes packs them the same way, so a byte appended at a byte
 * boundary comes out unchanged.
 */
#include "qrcode/ZXBitArray.h"

namespace engine::qrcode {

// Rounds up to whole words, so 33 bits need 2. It only grows, and new words are zero, which
// appendBit relies on because it writes nothing for a 0 bit.
void ZXBitArray::ensureCapacity(int bits)
{
    std::size_t words = (static_cast<std::size_t>(bits) + 31) / 32;
    if (words > m_bits.size())
        m_bits.resize(words, 0);
}

void ZXBitArray::appendBit(bool bit)
{
    ensureCapacity(m_size + 1);
    if (bit)
        m_bits[m_size / 32] |= 1u << (m_size % 32);
    ++m_size;
}

bool ZXBitArray::appendBits(uint32_t value, int numBits)
{
    if (numBits < 0 || numBits > 32)
        return false;
    ensureCapacity(m_size + numBits);
    // Sends the highest of the numBits bits first: value 5 in 4 bits appends 0, 1, 0, 1. The shift
    // is at most 31, so a full 32-bit value is in range, and numBits 0 appends nothing.
    for (int left = numBits; left > 0; --left)
        appendBit((value >> (left - 1)) & 1);
    return true;
}

void ZXBitArray::appendBitArray(const ZXBitArray& other)
{
    ensureCapacity(m_size + other.m_size);
    for (int k = 0; k < other.m_size; ++k)
        appendBit(other.get(k));
}

bool ZXBitArray::xorWith(const ZXBitArray& other)
{
    // Compares words, not bits: arrays of 3 and 9 bits both take one word and are accepted. A
    // refusal leaves this array unchanged.
    if (m_bits.size() != other.m_bits.size())
        return false;
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] ^= other.m_bits[i];
    return true;
}

void ZXBitArray::toBytes(int bitOffset, uint8_t* bytes, int numBytes) const
{
    for (int i = 0; i < numBytes; ++i) {
        int value = 0;
        for (int j = 0; j < 8; ++j, ++bitOffset) {
            if (get(bitOffset))
                value |= 1 << (7 - j);
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
}

}  // namespace engine::qrcode
