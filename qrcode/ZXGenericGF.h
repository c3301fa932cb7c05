#pragma once
// GF(256) with the primitive polynomial 0x11D and generator base 0, and polynomials over it.
#include <utility>
#include <vector>

#include "qrcode/ZXObject.h"

namespace engine::qrcode {

class ZXGenericGFPoly;

class ZXGenericGF : public ZXObject {
public:
    static constexpr int kSize = 256;
    static constexpr int kPrimitive = 0x11D;
    static constexpr int kGeneratorBase = 0;

    // The field of QR codes, shared within a generation.
    static ZXGenericGF* qrCodeField256();

    static int addOrSubtract(int a, int b) { return a ^ b; }
    int exp(int a) const { return m_exp[a]; }
    int log(int a) const { return m_log[a]; }  // a must not be 0
    int inverse(int a) const { return m_exp[kSize - 1 - m_log[a]]; }
    int multiply(int a, int b) const;
    ZXGenericGFPoly* zero() const { return m_zero; }
    ZXGenericGFPoly* one() const { return m_one; }
    // coefficient * x^degree; null for a negative degree.
    ZXGenericGFPoly* buildMonomial(int degree, int coefficient);

private:
    ZXGenericGF();

    int m_exp[kSize];
    int m_log[kSize];
    ZXGenericGFPoly* m_zero;
    ZXGenericGFPoly* m_one;
};

// Coefficients most significant first, without leading zeros (zero itself is {0}).
// Operations on polynomials of two different fields answer null.
class ZXGenericGFPoly : public ZXObject {
public:
    ZXGenericGFPoly(ZXGenericGF* field, std::vector<int> coefficients);

    const std::vector<int>& coefficients() const { return m_coefficients; }
    int degree() const { return static_cast<int>(m_coefficients.size()) - 1; }
    bool isZero() const { return m_coefficients[0] == 0; }
    int coefficient(int degree) const { return m_coefficients[m_coefficients.size() - 1 - degree]; }

    ZXGenericGFPoly* addOrSubtract(const ZXGenericGFPoly* other) const;
    ZXGenericGFPoly* multiply(const ZXGenericGFPoly* other) const;
    ZXGenericGFPoly* multiplyByMonomial(int degree, int coefficient) const;
    // (quotient, remainder); nulls for another field or a zero divisor.
    std::pair<ZXGenericGFPoly*, ZXGenericGFPoly*> divide(const ZXGenericGFPoly* other) const;

private:
    ZXGenericGF* m_field;
    std::vector<int> m_coefficients;
};

}  // namespace engine::qrcode
