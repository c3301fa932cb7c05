/*
 * Computes correction bytes as the remainder of a polynomial division and writes them behind the
 * data in the same vector. Generators are built on demand and kept for later calls.
 */
#include "qrcode/ZXReedSolomonEncoder.h"

#include <algorithm>

namespace engine::qrcode {

ZXReedSolomonEncoder::ZXReedSolomonEncoder(ZXGenericGF* field) : m_field(field), m_generators{field->one()} {}

ZXGenericGFPoly* ZXReedSolomonEncoder::generator(int degree)
{
    // The list starts with the constant one, so an index equals a degree. Each round multiplies
    // the last entry by one more factor; a smaller degree later costs no multiplication.
    while (static_cast<int>(m_generators.size()) <= degree) {
        int d = static_cast<int>(m_generators.size());
        auto* factor = create<ZXGenericGFPoly>(
            m_field, std::vector<int>{1, m_field->exp(d - 1 + ZXGenericGF::kGeneratorBase)});
        m_generators.push_back(m_generators.back()->multiply(factor));
    }
    return m_generators[degree];
}

bool ZXReedSolomonEncoder::encode(std::vector<int>& toEncode, int ecBytes)
{
    if (ecBytes <= 0 || ecBytes >= static_cast<int>(toEncode.size()))
        return false;
    int dataBytes = static_cast<int>(toEncode.size()) - ecBytes;
    auto* info = create<ZXGenericGFPoly>(m_field, std::vector<int>(toEncode.begin(), toEncode.begin() + dataBytes));
    ZXGenericGFPoly* remainder = info->multiplyByMonomial(ecBytes, 1)->divide(generator(ecBytes)).second;
    const std::vector<int>& coefficients = remainder->coefficients();
    // The remainder may have fewer coefficients than ecBytes. With 10 wanted and 8 present, two
    // zeros go in front to keep each coefficient at its place.
    int zeros = ecBytes - static_cast<int>(coefficients.size());
    std::fill(toEncode.begin() + dataBytes, toEncode.begin() + dataBytes + zeros, 0);
    std::copy(coefficients.begin(), coefficients.end(), toEncode.begin() + dataBytes + zeros);
    return true;
}

}  // namespace engine::qrcode
