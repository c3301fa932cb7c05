/*
 * Does the finite-field arithmetic behind the error correction, on single values and on
 * polynomials. The field builds power and logarithm tables once, and products become sums of
 * logarithms looked up there. Polynomial operations leave their operands alone and answer
 * registry-owned objects, either newly made or the field's shared zero, so results last until the
 * registry is released. The constructor's removal of leading zeros is what makes degree and the
 * zero test right after each operation.
 */
#include "qrcode/ZXGenericGF.h"

namespace engine::qrcode {

ZXGenericGF* ZXGenericGF::qrCodeField256()
{
    static SharedInstance<ZXGenericGF> field;
    return field.get([] {
        // The constructor is private, so create() cannot be used; the field is made and registered
        // by hand.
        auto* made = new ZXGenericGF();
        registerObject(made);
        return made;
    });
}

ZXGenericGF::ZXGenericGF()
{
    int x = 1;
    // Walks through the powers of 2. A value that leaves the byte range is reduced: 128 doubles to
    // 256, and 256 ^ 0x11D gives 29. Running to index 255 stores 1 there again, which inverse(1)
    // reads.
    for (int i = 0; i < kSize; ++i) {
        m_exp[i] = x;
        x <<= 1;
        if (x >= kSize)
            x = (x ^ kPrimitive) & (kSize - 1);
    }
    // Zero has no logarithm; this entry is only a filler, and multiply tests for zero before it
    // looks.
    m_log[0] = 0;
    // Stops before index 255, where the power is 1 again, so that the logarithm of 1 stays 0.
    for (int i = 0; i < kSize - 1; ++i)
        m_log[m_exp[i]] = i;
    m_zero = create<ZXGenericGFPoly>(this, std::vector<int>{0});
    m_one = create<ZXGenericGFPoly>(this, std::vector<int>{1});
}

int ZXGenericGF::multiply(int a, int b) const
{
    if (a == 0 || b == 0)
        return 0;
    // Logarithms add up to at most 508 and powers repeat after 255, hence the modulus. For 2 * 128
    // they are 1 and 7, and m_exp[8] is 29.
    return m_exp[(m_log[a] + m_log[b]) % (kSize - 1)];
}

ZXGenericGFPoly* ZXGenericGF::buildMonomial(int degree, int coefficient)
{
    if (degree < 0)
        return nullptr;
    if (coefficient == 0)
        return m_zero;
    // The highest power comes first, so degree 2 with coefficient 5 becomes {5, 0, 0}.
    std::vector<int> coefficients(degree + 1, 0);
    coefficients[0] = coefficient;
    return create<ZXGenericGFPoly>(this, std::move(coefficients));
}

ZXGenericGFPoly::ZXGenericGFPoly(ZXGenericGF* field, std::vector<int> coefficients)
    : m_field(field), m_coefficients(std::move(coefficients))
{
    // Strips leading zeros: {0, 0, 5, 1} becomes {5, 1}. An all-zero or empty list becomes {0}, so
    // there is at least one coefficient, as isZero needs.
    std::size_t first = 0;
    while (first < m_coefficients.size() && m_coefficients[first] == 0)
        ++first;
    if (first == m_coefficients.size())
        m_coefficients = {0};
    else
        m_coefficients.erase(m_coefficients.begin(), m_coefficients.begin() + static_cast<std::ptrdiff_t>(first));
}

ZXGenericGFPoly* ZXGenericGFPoly::addOrSubtract(const ZXGenericGFPoly* other) const
{
    if (other->m_field != m_field)
        return nullptr;
    const std::vector<int>& small = m_coefficients.size() < other->m_coefficients.size() ? m_coefficients
                                                                                           : other->m_coefficients;
    const std::vector<int>& large = &small == &m_coefficients ? other->m_coefficients : m_coefficients;
    std::vector<int> sum = large;
    // Lines up the constant terms at the end of both lists: {1, 2, 3} plus {1, 1} has shift 1 and
    // gives {1, 3, 2}. Where the leading terms cancel, the constructor shortens the result.
    std::size_t shift = large.size() - small.size();
    for (std::size_t i = 0; i < small.size(); ++i)
        sum[shift + i] = ZXGenericGF::addOrSubtract(small[i], large[shift + i]);
    return create<ZXGenericGFPoly>(m_field, std::move(sum));
}

ZXGenericGFPoly* ZXGenericGFPoly::multiply(const ZXGenericGFPoly* other) const
{
    if (other->m_field != m_field)
        return nullptr;
    if (isZero() || other->isZero())
        return m_field->zero();
    const std::vector<int>& a = m_coefficients;
    const std::vector<int>& b = other->m_coefficients;
    // Degrees add, so the length is the sum of both lengths less one. Each pair of terms is added
    // into its place by XOR, the addition of this field.
    std::vector<int> product(a.size() + b.size() - 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j)
            product[i + j] ^= m_field->multiply(a[i], b[j]);
    }
    return create<ZXGenericGFPoly>(m_field, std::move(product));
}

ZXGenericGFPoly* ZXGenericGFPoly::multiplyByMonomial(int degree, int coefficient) const
{
    if (degree < 0)
        return nullptr;
    if (coefficient == 0)
        return m_field->zero();
    // The extra places at the end stay zero and raise each term by degree: {3, 1} times 2x gives
    // {6, 2, 0}.
    std::vector<int> product(m_coefficients.size() + degree, 0);
    for (std::size_t i = 0; i < m_coefficients.size(); ++i)
        product[i] = m_field->multiply(m_coefficients[i], coefficient);
    return create<ZXGenericGFPoly>(m_field, std::move(product));
}

// Long division. Each round scales and shifts the divisor to match the remainder's leading term
// and subtracts it, so the remainder's degree falls or it becomes zero. For {1, 0, 0} by {1, 1}
// the two rounds give quotient {1, 1} and remainder {1}.
std::pair<ZXGenericGFPoly*, ZXGenericGFPoly*> ZXGenericGFPoly::divide(const ZXGenericGFPoly* other) const
{
    if (other->m_field != m_field || other->isZero())
        return {nullptr, nullptr};
    ZXGenericGFPoly* quotient = m_field->zero();
    ZXGenericGFPoly* remainder = create<ZXGenericGFPoly>(m_field, m_coefficients);
    int inverseLeading = m_field->inverse(other->coefficient(other->degree()));
    // The zero test is needed for a constant divisor: a zero remainder also has degree 0 and would
    // keep the loop going.
    while (remainder->degree() >= other->degree() && !remainder->isZero()) {
        int degreeDifference = remainder->degree() - other->degree();
        int scale = m_field->multiply(remainder->coefficient(remainder->degree()), inverseLeading);
        quotient = quotient->addOrSubtract(m_field->buildMonomial(degreeDifference, scale));
        remainder = remainder->addOrSubtract(other->multiplyByMonomial(degreeDifference, scale));
    }
    return {quotient, remainder};
}

}  // namespace engine::qrcode
